#pragma once

#include "output/PreviewDocument.h"
#include "output/ReportChart.h"
#include "shell/Grid.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;

namespace rzt {
class ReplacementSet;
}

namespace rzt::output {

// The preview windows' logic, without the windows: the document a report
// writes into, the export grid it copies its lines to, the members the
// reports call (ResetPage, AddFGLine, fvHeader, fvProgID), the stamping of
// the pages of the report preview, and the state its window shows (page on
// view, zoom, view mode, export buttons). A window wraps one of these and
// binds its controls to it.
//
// Two kinds: Report is frmPrint, shared by every report but the invoice
// list, which stamps customer name, title, print time, program id, page
// number and logo on every page when its document is finished. Blank is
// frmVSPBlank, one per run of the invoice list, which stamps only the title
// and the page number and resets to the separators "|;" and the Ming face.
//
// Every member follows the failure rule with its own label and writer; none
// throws.
class ReportPreview
{
public:
    enum class Kind { Report, Blank };

    explicit ReportPreview(Kind kind = Kind::Report);
    ~ReportPreview();
    Q_DISABLE_COPY_MOVE(ReportPreview)

    Kind kind() const { return m_kind; }
    // The caption of the window.
    static QString caption();
    // The failure label of one of the window's routines:
    // "frmPrint_<routine>" or "frmVSPBlank_<routine>".
    QString label(const char *routine) const;

    // --- What the reports call -------------------------------------------

    // The window's load step; runs once, on first use (ResetPage and
    // AddFGLine run it when it has not run yet).
    void load();
    // Restores the default page set-up and empties the export grid. With a
    // column count the grid gets that many columns and the export buttons
    // show; without one it gets 100 columns and they are hidden. The
    // orientation and the left and right margins go back to those of a new
    // window (portrait, 1440 twips), so that no report inherits the page of
    // the one before; the pages stay until BeginDocument.
    void ResetPage(std::optional<int> exportColumns = std::nullopt);
    // Appends line to the export grid, split at the document's current
    // column separator, after dropping one row separator at its end.
    void AddFGLine(const QString &line);

    // The charts of the export grid, which the workbook draws and, when
    // asked, the document's chart pages (addChartPages).
    void addChart(ReportChart chart) { m_charts.push_back(std::move(chart)); }
    const std::vector<ReportChart> &charts() const { return m_charts; }
    // One page per chart after the pages written so far, in the orientation
    // of the last page, the chart filling the space between the margins,
    // drawn over the export grid's figures in the face of the report's
    // tables. Before FinishDocument. Throws Failure.
    void addChartPages();

    QString fvHeader; // report title: page title and export file name
    QString fvProgID; // program id of the page footer
    // The period the document covers, as export file names and print job names show it
    // ("115/11", "95"); set by the report after fvHeader, "" for none.
    QString fvPeriod;

    PreviewDocument &document() { return m_document; }
    const PreviewDocument &document() const { return m_document; }
    Grid &ExportGrid() { return m_exportGrid; }
    const Grid &ExportGrid() const { return m_exportGrid; }

    // --- State the window shows ----------------------------------------------

    int PageOnView = 1; // from 1
    double ZoomPercent = 80;
    int ViewMode = 3; // 3 or 0
    // With ViewMode 3: the whole page in the window instead of ZoomPercent.
    bool fitWholePage = false;
    // Display switches and preview values the set-up gives the window: the
    // first switch shows the page navigation bar of the preview area, the
    // second the page's shadow; the values are the widths in twips of the
    // margin around a page and of the gap between pages in the view.
    bool navigationBarShown = false;
    bool pageShadowShown = true;
    int pageMarginTwips = 6000;
    int pageGapTwips = 3000;

    bool exportButtonsVisible() const { return m_exportButtonsVisible; }
    const QImage &logo() const { return m_logo; }

    // --- Buttons ------------------------------------------------------------

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // A click on the button bar: ViewMode from any other value to 0, from 0
    // to 3.
    void toggleViewMode();

    // Asks the user to choose and set up a printer (the printer dialog);
    // answers true when confirmed.
    using PrinterDialog = std::function<bool(QPrinter &)>;

    // Prints the whole document, with the busy pointer on meanwhile. A
    // file printer (PDF output) is never used again without asking: the
    // printer dialog comes up again, and nothing is printed unless it is
    // confirmed. Without a printer set up a box says so and points to
    // "存檔PDF".
    void printAll(QPrinter &printer, const PrinterDialog &askAgain = {});
    // Prints the page on view, likewise.
    void printPageOnView(QPrinter &printer, const PrinterDialog &askAgain = {});
    // With pages in the document: asks for a printer through
    // askPrinterSettings (the printer dialog) and, when confirmed, prints
    // the whole document on it. Without pages nothing happens.
    void choosePrinterAndPrint(QPrinter &printer, const PrinterDialog &askPrinterSettings);

    // The name of the print jobs: the title and the period, when known.
    QString printJobName() const;
    // Where the last print went ("已列印 3 頁至印表機 Office" or "已列印 1 頁至檔案
    // /home/a/b.pdf"), "" when the last attempt printed nothing.
    const QString &printNotice() const { return m_printNotice; }
    // Whether printer writes a file instead of going to a printer.
    static bool isFilePrinter(const QPrinter &printer);

    // The document as a PDF file titled fvHeader; the file is replaced only
    // once complete (by the set, when one is given). Throws Failure, also
    // when the document lays out no pages.
    void savePdf(const QString &path, ReplacementSet *into = nullptr) const;

    // The clock of the print time; tests set a fixed one. An empty function
    // restores the real clock.
    void setClock(std::function<QDateTime()> clock);

private:
    // The page set-up every report starts from.
    void setDefaultPage();
    // How many pages the end of the document stamps.
    int stampedPages() const;
    void stampPages();
    // The second preview's pages: the title at the top, the page number
    // ("頁次:2/5") at the bottom.
    void stampListPages();
    // The work of the two print buttons: pages first to last (0 and 0 for
    // all) on printer, under label.
    void printRange(const QString &label, QPrinter &printer, int first, int last,
                    const PrinterDialog &askAgain);
    // Prints pages first to last on a printer ready for it and notes where
    // they went.
    void printOn(QPrinter &printer, int first, int last);
    // A Failure when the document lays out no pages (PreviewDocument::setLaysOutPages).
    void requirePages() const;

    Kind m_kind;
    bool m_loaded = false;
    PreviewDocument m_document;
    Grid m_exportGrid;
    std::vector<ReportChart> m_charts;
    bool m_exportButtonsVisible = false;
    QImage m_logo;
    std::function<QDateTime()> m_clock;
    QString m_printNotice;
};

} // namespace rzt::output
