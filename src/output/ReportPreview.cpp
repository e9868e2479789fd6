/*
 * Drives one preview's document and export grid. The reports call ResetPage and then write to the
 * document and, through AddFGLine, to the grid. FinishDocument's handler then overlays every page:
 * with a title, print time, footer and logo for the report kind, or with a title and page number
 * for the blank kind. The buttons move PageOnView, and printing and PDF saving paint the laid-out
 * pages through PageRenderer. Each entry point hands its body to trap under a label naming the
 * routine, together with the reporter to use when it fails.
 */
#include "output/ReportPreview.h"

#include "output/DefaultLogo.h"
#include "output/PageRenderer.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"

#include <QFileInfo>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace rzt::output {

namespace {

// The grid's column count when ResetPage is given none; the export buttons are then hidden.
constexpr int ExportColumnsWithoutCount = 100;
// Where the title of a list page stands: above the 500 twips of the
// invoice list's top margin.
constexpr int ListTitleTop = 100;

// Gives trap a plain function taking the label and the failure.
void askErrMsg(const QString &label, const Failure &failure)
{
    AskErrMsg(label, failure);
}

// The natural size of a picture in twips, from its dots per inch (96 when
// the picture does not say).
int twipsOf(int dots, int dotsPerMeter)
{
    // Dots per meter times 0.0254 gives dots per inch: 3780 dots per meter is about 96 dpi, so a
    // 120-dot logo is 120 × 1440 / 96 = 1800 twips.
    const double dotsPerInch = dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
    return static_cast<int>(std::lround(dots * 1440.0 / dotsPerInch));
}

} // namespace

ReportPreview::ReportPreview(Kind kind)
    : m_kind(kind)
    , m_logo(kind == Kind::Report ? defaultLogo() : QImage())
{
    m_exportGrid.setRowCount(0);
    // The handler captures this, which is why the destructor removes it.
    if (m_kind == Kind::Report)
        m_document.setEndDocumentHandler([this] { stampPages(); });
    else
        m_document.setEndDocumentHandler([this] { stampListPages(); });
}

ReportPreview::~ReportPreview()
{
    // Drops the handler that captures this before the members, the document among them, are
    // destroyed.
    m_document.setEndDocumentHandler({});
}

QString ReportPreview::caption()
{
    return QStringLiteral("報表預覽畫面");
}

QString ReportPreview::label(const char *routine) const
{
    // For example, "AddFGLine" becomes "frmPrint_AddFGLine" for the report kind and
    // "frmVSPBlank_AddFGLine" for the blank kind.
    return (m_kind == Kind::Report ? QStringLiteral("frmPrint_") : QStringLiteral("frmVSPBlank_"))
        + QLatin1String(routine);
}

// --- What the reports call -----------------------------------------------

void ReportPreview::load()
{
    // Runs once per preview, so every entry point can call it first at no cost.
    if (m_loaded)
        return;
    m_loaded = true;
    // The blank kind sets only the view here; its document settings are first set when ResetPage
    // calls setDefaultPage.
    if (m_kind == Kind::Blank) {
        trap(QStringLiteral("Form_Load"), askErrMsg, [&] {
            pageShadowShown = true;
            PageOnView = 1;
            ZoomPercent = 80;
            pageMarginTwips = 6000;
            ViewMode = 3;
        });
        return;
    }
    trap(QStringLiteral("frmPrint_Form_Load"), ShowErrMsg, [&] {
        // A logo file that is missing or unreadable leaves the default.
        skip([&] {
            const QString path = globals().gLogoFile;
            if (path.isEmpty() || !QFileInfo::exists(path))
                return;
            QImage picture(path);
            if (!picture.isNull())
                m_logo = picture;
        });
        // Reached only for the report kind, after any logo file has replaced the default.
        setDefaultPage();
    });
}

// Sets the view and the document settings that both kinds share, choosing separators and face by
// kind; ResetPage sets orientation, side margins, boldness and alignment.
void ReportPreview::setDefaultPage()
{
    const bool report = m_kind == Kind::Report;
    navigationBarShown = false;
    pageShadowShown = true;
    PageOnView = 1;
    // The report kind splits columns at '#', the blank kind at '|'.
    m_document.TableSeparators = report ? QStringLiteral("#;") : QStringLiteral("|;");
    m_document.LayoutValueA = 120;
    m_document.LayoutValueB = 70;
    m_document.TableBorderStyle = 7;
    m_document.TopMargin = 1200;
    m_document.BottomMargin = 1000;
    m_document.FontFace = report ? QStringLiteral("標楷體") : QStringLiteral("細明體");
    m_document.FontPoints = 10;
    ZoomPercent = 80;
    pageMarginTwips = 6000;
    ViewMode = 3;
    fitWholePage = false;
}

void ReportPreview::ResetPage(std::optional<int> exportColumns)
{
    // load comes first, so a preview's first run sees the logo and defaults before this run's
    // resets.
    load();
    const bool report = m_kind == Kind::Report;
    trap(label("ResetPage"), LogErrMsg, [&] {
        setDefaultPage();
        // Every run starts from the page of a new window: a report that
        // sets no orientation or side margins of its own (E, G) must not
        // take those of the report run before it.
        m_document.PageOrientation = 0;
        m_document.LeftMargin = PreviewDocument::InitialMargin;
        m_document.RightMargin = PreviewDocument::InitialMargin;
        m_document.BoldText = false;
        if (report)
            pageGapTwips = 3000;
        // Alignment 6 places a left-aligned line with CursorY at its top.
        m_document.TextAlignment = 6;

        // AddFGLine gives the export grid its separators with each line.
        if (exportColumns) {
            m_exportGrid.setColumnCount(*exportColumns);
            m_exportButtonsVisible = true;
        } else {
            m_exportGrid.setColumnCount(ExportColumnsWithoutCount);
            m_exportButtonsVisible = false;
        }
        m_exportGrid.setRowCount(0);
        // Charts belong to one run, as does the grid they read.
        m_charts.clear();
    });
}

void ReportPreview::addChartPages()
{
    // Each chart gets a page of its own, read from the export grid as it stands, so the grid's
    // lines must be in before this runs.
    for (const ReportChart &chart : m_charts) {
        m_document.StartNewPage();
        // StartNewPage puts CursorY at the new page's top margin.
        const int top = m_document.CursorY;
        // The area fills the space between the margins: on portrait A4 with 1440-twip side margins
        // it is 11900 − 2880 = 9020 twips wide.
        const QRect area(m_document.LeftMargin, top,
                         m_document.PageWidthTwips() - m_document.LeftMargin
                             - m_document.RightMargin,
                         m_document.PageBottomTwips() - top);
        m_document.PlaceChart(chartFigures(chart, m_exportGrid), area);
    }
}

void ReportPreview::AddFGLine(const QString &line)
{
    load();
    trap(label("AddFGLine"), ShowErrMsg, [&] {
        const QString &separators = m_document.TableSeparators;
        // Checked first, because the split below and separators[1] need both characters.
        if (separators.size() != 2)
            throw Failure(
                FailureCode::InvalidCall,
                QStringLiteral("TableSeparators \"%1\" are not two characters").arg(separators));
        m_exportGrid.setSeparators(separators.left(1), separators.mid(1, 1));
        // A trailing row separator is dropped: with "#;", the line "a#b;" goes in as "a#b".
        if (!line.isEmpty() && line.back() == separators[1])
            m_exportGrid.appendRow(line.chopped(1));
        else
            m_exportGrid.appendRow(line);
    });
}

// --- Page stamping ----------------------------------------------------------

int ReportPreview::stampedPages() const
{
    // Without pages the stamps are checked once, as on a first page: a
    // stamp that cannot be placed fails the run as it does when laid out.
    return m_document.laysOutPages() ? m_document.PagesTotal() : 1;
}

void ReportPreview::stampPages()
{
    PreviewDocument &doc = m_document;
    trap(
        QStringLiteral("frmPrint_vsp_EndDoc"), ShowErrMsg,
        [&] {
            // The same total is used for every "page n/total" stamp.
            const int pages = stampedPages();
            const QString customer = globals().gCustName;
            // A clock set by setClock stands in for the system time.
            const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
            const QString printed = QStringLiteral("列印時間: ")
                + now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            for (int page = 1; page <= pages; ++page) {
                doc.OverlayPage(page);

                doc.FontFace = QStringLiteral("標楷體");
                doc.FontPoints = 12;
                doc.BoldText = false;
                doc.CursorY = 400;
                // Alignment 1 centres between the margins, as 7 does below.
                doc.TextAlignment = 1;
                doc.WriteText(customer);

                doc.FontPoints = 15;
                doc.BoldText = true;
                doc.TextAlignment = 7;
                doc.CursorY = 700;
                doc.CursorX = doc.LeftMargin;
                doc.WriteText(fvHeader);

                // The print time ends at the right margin, 300 twips above the top margin: at 900
                // with setDefaultPage's 1200.
                doc.CursorY = doc.TopMargin - 300;
                doc.FontPoints = 8;
                doc.TextAlignment = 2;
                doc.WriteText(printed);

                doc.CursorX = doc.LeftMargin;
                // The footer line is 150 twips below the bottom margin's edge: on portrait A4 with
                // a 1000-twip bottom margin, 16840 − 1000 + 150 = 15990.
                doc.CursorY = doc.PageHeightTwips() - doc.BottomMargin + 150;
                doc.BoldText = true;
                doc.FontPoints = 8;
                // The cursor stays put between these three texts, so they share one line: left,
                // centred and right.
                doc.TextAlignment = 6;
                doc.WriteText(QStringLiteral("程式編號:") + fvProgID);
                doc.TextAlignment = 7;
                doc.WriteText(customer);
                doc.TextAlignment = 8;
                doc.WriteText(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));

                doc.PictureLeft = 800;
                doc.PictureTop = 500;
                // The box starts at (800, 500) and takes the logo's natural size, so the logo is
                // drawn unscaled.
                doc.PictureRight = 800 + twipsOf(m_logo.width(), m_logo.dotsPerMeterX());
                doc.PictureBottom = 500 + twipsOf(m_logo.height(), m_logo.dotsPerMeterY());
                doc.PlacePicture(m_logo);

                doc.OverlayDone();
            }
        },
        [&] { doc.OverlayDone(); });
}

void ReportPreview::stampListPages()
{
    PreviewDocument &doc = m_document;
    trap(
        label("vsp_EndDoc"), ShowErrMsg,
        [&] {
            const int pages = stampedPages();
            for (int page = 1; page <= pages; ++page) {
                doc.OverlayPage(page);
                // The title in the band above the list's top margin, the
                // page number under its last row.
                doc.FontPoints = 12;
                doc.BoldText = true;
                doc.TextAlignment = 7;
                doc.CursorY = ListTitleTop;
                doc.WriteText(fvHeader);
                doc.FontPoints = 8;
                doc.BoldText = false;
                doc.TextAlignment = 8;
                // The page number ends at the right margin on the footer line the report kind
                // uses.
                doc.CursorY = doc.PageHeightTwips() - doc.BottomMargin + 150;
                doc.WriteText(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));
                doc.OverlayDone();
            }
        },
        [&] { doc.OverlayDone(); });
}

// --- Buttons ---------------------------------------------------------------

void ReportPreview::firstPage()
{
    trap(QStringLiteral("cmdFirst_Click"), askErrMsg, [&] { PageOnView = 1; });
}

void ReportPreview::previousPage()
{
    trap(QStringLiteral("cmdPrevious_Click"), askErrMsg, [&] {
        if (PageOnView > 1)
            --PageOnView;
    });
}

void ReportPreview::nextPage()
{
    trap(QStringLiteral("cmdNext_Click"), askErrMsg, [&] {
        // PageOnView stays within 1..PagesTotal; on the last page this does nothing.
        if (PageOnView < m_document.PagesTotal())
            ++PageOnView;
    });
}

void ReportPreview::lastPage()
{
    trap(QStringLiteral("cmdLast_Click"), askErrMsg,
         [&] { PageOnView = std::max(1, m_document.PagesTotal()); });
}

void ReportPreview::toggleViewMode()
{
    // Any mode other than 0 goes to 0, and 0 goes back to 3, the mode setDefaultPage sets.
    ViewMode = ViewMode != 0 ? 0 : 3;
}

QString ReportPreview::printJobName() const
{
    const QString title = fvHeader.trimmed();
    const QString period = fvPeriod.trimmed();
    // The title and the period are joined by a space; either one stands alone when the other is
    // empty.
    if (period.isEmpty())
        return title;
    return title.isEmpty() ? period : title + u' ' + period;
}

bool ReportPreview::isFilePrinter(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

void ReportPreview::requirePages() const
{
    // A document written without layout has no pages, so printing or saving it throws rather than
    // producing nothing.
    if (!m_document.laysOutPages())
        throw Failure(FailureCode::Internal,
                      QStringLiteral("The document of \"%1\" was written without laying out "
                                     "its pages")
                          .arg(fvHeader));
}

void ReportPreview::printOn(QPrinter &printer, int first, int last)
{
    requirePages();
    printer.setDocName(printJobName());
    PageRenderer::printPages(m_document, printer, first, last);
    // The count told to the user: the whole document when first is 0, otherwise the range cut at
    // the last page; first 3 and last 9 on five pages give 5 − 3 + 1 = 3.
    const int pages = first > 0 ? std::min(last, m_document.PagesTotal()) - first + 1
                                : m_document.PagesTotal();
    m_printNotice = isFilePrinter(printer)
        ? QStringLiteral("已列印 %1 頁至檔案 %2").arg(pages).arg(printer.outputFileName())
        : QStringLiteral("已列印 %1 頁至印表機 %2").arg(pages).arg(printer.printerName());
}

void ReportPreview::printRange(const QString &label, QPrinter &printer, int first, int last,
                               const PrinterDialog &askAgain)
{
    m_printNotice.clear();
    // With no pages nothing is printed and no notice is left.
    if (m_document.PagesTotal() == 0)
        return;
    // A file printer without a file name, or a device printer without a name, means no printer is
    // set up.
    const bool noPrinter = isFilePrinter(printer) ? printer.outputFileName().isEmpty()
                                                  : printer.printerName().isEmpty();
    if (noPrinter) {
        // Not a fault of the program: the clerk is told what to do instead.
        const QString sentence = QStringLiteral(
            "這台電腦沒有設定印表機，所以無法列印。請按「存檔PDF」把報表存成PDF檔，"
            "或請系統管理員設定印表機。");
        LogErrMsg(label, Failure(FailureCode::FileAccess, QStringLiteral("No printer is set up")));
        skip([&] {
            userInterface().messageBox(sentence + QStringLiteral("\n\n(") + label + u')',
                                       QString(), MessageIcon::Warning, MessageButtons::Ok);
        });
        return;
    }
    // A file printer would silently write over the file chosen before.
    if (isFilePrinter(printer) && !(askAgain && askAgain(printer)))
        return;
    printOn(printer, first, last);
}

void ReportPreview::printAll(QPrinter &printer, const PrinterDialog &askAgain)
{
    // trap's closing step turns the busy pointer off again.
    userInterface().setBusyPointer(true);
    trap(
        QStringLiteral("cmdPrint_Click"), askErrMsg,
        [&] { printRange(QStringLiteral("cmdPrint_Click"), printer, 0, 0, askAgain); },
        [&] { userInterface().setBusyPointer(false); });
}

void ReportPreview::printPageOnView(QPrinter &printer, const PrinterDialog &askAgain)
{
    trap(QStringLiteral("cmdPrintPage_Click"), ShowErrMsg, [&] {
        // Only the page on view, as a range of one page.
        printRange(QStringLiteral("cmdPrintPage_Click"), printer, PageOnView, PageOnView,
                   askAgain);
    });
}

void ReportPreview::choosePrinterAndPrint(QPrinter &printer,
                                          const PrinterDialog &askPrinterSettings)
{
    // Cleared outside trap, so a notice from an earlier print never outlasts this call.
    m_printNotice.clear();
    trap(QStringLiteral("cmdSetupPrinter_Click"), ShowErrMsg, [&] {
        if (m_document.PagesTotal() == 0)
            return;
        // Prints every page, and only when the settings dialog returns true.
        if (askPrinterSettings && askPrinterSettings(printer))
            printOn(printer, 0, 0);
    });
}

void ReportPreview::savePdf(const QString &path, ReplacementSet *into) const
{
    // Like printing, a PDF needs laid-out pages.
    requirePages();
    PageRenderer::savePdf(m_document, path, fvHeader, into);
}

void ReportPreview::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

} // namespace rzt::output
