#pragma once

#include "output/DocumentPage.h"
#include "output/FontBook.h"
#include "output/ReportChart.h"
#include "output/TableLayout.h"

#include <QFont>
#include <QImage>
#include <QLine>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace rzt::output {

// The paged report document: the reports write paragraphs, tables, texts and
// pictures into it, and it lays them out at once into pages. A page keeps
// its table rows as compact records and the rest as drawing steps; page()
// gives the page as drawing steps (DocumentPage), made page by page when
// it is painted, printed, written or searched. Preview, PDF and printer all
// paint those pages through PageRenderer, so what is seen is what is
// printed.
//
// Units: positions, widths and margins in twips (1/1440 inch) from the
// top-left corner of the paper; font sizes in points. The paper is A4.
//
// The settings are plain members, read and written directly by the reports;
// each operation reads them when it is called. An operation that cannot be
// done (no open document, a malformed table format, unusable settings)
// throws Failure and leaves the pages as they were before the row, line or
// text it could not place.
//
// The fonts and their metrics are kept in a FontBook, the tables laid out
// by a TableLayout.
//
// Layout choices:
// - TextAlignment: 0 and 6 left, 1 and 7 centre, 2 and 8 right (3, 4, 5
//   read as 0, 1, 2). Both groups place a line with CursorY at its top.
// - Tables are placed by TextAlignment: at the left margin, centred between
//   the margins, or against the right margin; a table wider than the space
//   between the margins is centred on the paper (from the paper's left edge
//   when it is wider than the paper).
// - LayoutValueA is the horizontal padding of a table cell (half on either
//   side of the text), LayoutValueB the height a table row has above its
//   line of text (half above, half below).
// - A cell text wider than its column is drawn in a smaller size, down to
//   70% of the font size; what still does not fit is cut at the cell's
//   edges. A row is one line high and never split across pages.
class PreviewDocument
{
public:
    // A4 in twips (595 × 842 points).
    static constexpr int PaperWidth = 11900;
    static constexpr int PaperHeight = 16840;
    // The margins of a new document.
    static constexpr int InitialMargin = 1440;

    PreviewDocument();
    ~PreviewDocument();
    Q_DISABLE_COPY_MOVE(PreviewDocument)

    // Whether the writing operations lay out pages (the default). A document
    // that nobody will see (a batch run that writes only the export grid)
    // is switched off before BeginDocument: the operations then check their
    // input and the settings as they do when laying out, and throw the same
    // Failure, but keep nothing - no pages, no drawing steps, no fonts.
    // TextWidth still measures (a report may size a table by it), and
    // OverlayPage takes any page from 1, so that the stamps of a page are
    // checked as on a laid-out first page.
    void setLaysOutPages(bool laysOut) { m_laysOutPages = laysOut; }
    bool laysOutPages() const { return m_laysOutPages; }

    // --- Settings --------------------------------------------------------

    int PageOrientation = 0; // 0 portrait, 1 landscape; applies to pages begun later
    int LeftMargin = InitialMargin;
    int TopMargin = InitialMargin;
    int RightMargin = InitialMargin;
    int BottomMargin = InitialMargin;
    int CursorX = 0;
    int CursorY = 0;
    QString FontFace = QStringLiteral("新細明體");
    double FontPoints = 10;
    bool BoldText = false;
    int TextAlignment = 0;
    QString TableSeparators = QStringLiteral("|;"); // column, then row separator
    int TableBorderStyle = 7; // 7 every cell, 3 above and below, 2 above, 0 none
    int LayoutValueA = 120;
    int LayoutValueB = 70;
    int PictureLeft = 0;
    int PictureTop = 0;
    int PictureRight = 0;
    int PictureBottom = 0;

    // Height of the page being written (or reopened): of the paper in the
    // current PageOrientation before the document begins.
    int PageHeightTwips() const;
    int PageWidthTwips() const;
    int PagesTotal() const { return static_cast<int>(m_pages.size()); }
    // The bottom margin's edge of the page being written.
    int PageBottomTwips() const { return pageBottom(); }

    // The width of text on one line in the current font face, size and
    // boldness, in twips: what a table column needs for it besides the
    // cell padding (LayoutValueA). Throws Failure as the writing operations
    // do when the font cannot be had.
    double TextWidth(const QString &text);

    // --- Operations --------------------------------------------------------

    // Discards all pages and begins page 1 with CursorY at the top margin.
    void BeginDocument();
    // Writes text between the margins, wrapped into lines (CJK text between
    // any two characters, other text at spaces and after commas, so that a
    // list of codes wraps between codes; explicit line breaks are kept). A paragraph that does not
    // fit above the bottom margin begins a new page; one longer than a page goes on over several.
    // CursorY moves below it.
    void WriteParagraph(const QString &text);
    // Writes text on one line at CursorY, never moving to another page: left
    // aligned from CursorX, centred between the margins, or ending at the
    // right margin. The cursor does not move.
    void WriteText(const QString &text);
    // Adds table rows under the format; see the class comment and the
    // description of the format in TableFormat.h. Header rows are not drawn
    // here: they head every further page onto which the table runs, with
    // headerShade. Shades are colours 0xBBGGRR. With continueTable the rows
    // continue the last table (whose header rows repeat unless this call
    // brings its own); without it a new table begins. A paragraph ends a
    // table. CursorY ends below the last row.
    void AddTableRows(const QString &format, const QString &header, const QString &body,
                      std::optional<int> headerShade = std::nullopt,
                      std::optional<int> bodyShade = std::nullopt, bool continueTable = false);
    // Ends the page; writing goes on at the top margin of a new page.
    void StartNewPage();
    // Closes the document, then sends the end-of-document notice.
    void FinishDocument();
    // Reopens page (from 1) for WriteText and PlacePicture over its content.
    void OverlayPage(int page);
    void OverlayDone();
    // Draws picture scaled into PictureLeft..PictureRight ×
    // PictureTop..PictureBottom of the page being written.
    void PlacePicture(const QImage &picture);

    // Draws the chart into rect (twips) of the page being written, its texts
    // in the current font's face. Throws Failure when the program has no
    // chart painter (setChartPainter).
    void PlaceChart(const ChartFigures &chart, const QRect &rect);

    // Called at the end of FinishDocument (the preview stamps its pages
    // there). An empty function removes it.
    void setEndDocumentHandler(std::function<void()> handler);

    // --- The laid-out pages, for the renderer --------------------------------

    // The page (from 0) with its drawing steps, made anew on each call.
    DocumentPage page(int index) const;
    // Its paper size in twips and orientation, without making its steps.
    QSize pageSize(int index) const;
    bool pageLandscape(int index) const;
    const std::vector<DocumentFont> &fonts() const { return m_fontBook.fonts(); }
    // The font to draw font number index with: its pixel size is in twips.
    const QFont &drawingFont(int index) const;
    const std::vector<QImage> &pictures() const { return m_pictures; }
    const std::vector<ChartFigures> &charts() const { return m_charts; }
    // The x positions of vertical rules that Rules steps name.
    const std::vector<std::vector<int>> &ruleSets() const { return m_tables.ruleSets(); }
    // The rules of a Rules step as lines.
    std::vector<QLine> rulesOf(const DrawOp &rules) const;

    // What the document's table rows take in memory: how many rows its
    // pages hold (header rows repeated on a page count on each) and the
    // bytes of their records, texts and shared descriptions.
    struct TableMemory
    {
        qint64 rows = 0;
        qint64 bytes = 0;
    };
    TableMemory tableMemory() const;

private:
    // It writes a table's rows at the cursor, onto the pages, with the
    // settings and the fonts of the document.
    friend class TableLayout;

    enum class State { Empty, Open, Finished };

    // A page as it is kept: its table rows as records, its other content
    // as drawing steps.
    struct Page
    {
        QSize size; // twips
        bool landscape = false;
        std::vector<DrawOp> ops;
        TableLayout::PageRows tableRows;
    };

    static constexpr int TextFlags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;

    void checkWritable(const char *operation) const;
    void checkSettings() const;
    // TableBorderStyle is one a table can be drawn with.
    void checkBorderStyle() const;
    QChar columnSeparator() const;
    QChar rowSeparator() const;
    int horizontalAlignment() const; // Qt::AlignLeft, AlignHCenter or AlignRight

    int currentFont();

    Page &writingPage();
    const Page &pageAt(int index) const;
    int writingPageIndex() const;
    int pageBottom() const;
    void beginPage();
    void addOp(DrawOp op);
    void addText(const QRect &rect, int flags, int font, const QString &text, bool clip = false);

    // What is checked of tables and fonts when the document lays out nothing.
    void checkTableRows(const QString &format, bool continueTable);
    void checkFont();
    void beginUnplacedPage();

    State m_state = State::Empty;
    bool m_laysOutPages = true;
    // Without layout: the table the rows continue, the orientation of the page
    // being written, and the face last found.
    struct UnplacedTable
    {
        bool active = false;
        QString format;
    } m_unplacedTable;
    bool m_unplacedLandscape = false; // the orientation of the page being written
    QString m_checkedFace;
    std::vector<Page> m_pages;
    int m_overlayPage = -1; // from 0; -1 when no page is reopened
    FontBook m_fontBook;
    TableLayout m_tables {*this};
    std::vector<QImage> m_pictures;
    std::vector<ChartFigures> m_charts;
    std::function<void()> m_endDocumentHandler;
};

} // namespace rzt::output
