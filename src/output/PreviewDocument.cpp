/*
 * Builds a report as pages of drawing steps, following a fixed call order: BeginDocument opens the
 * document, the Write, Add and Place calls fill pages, and FinishDocument closes it. OverlayPage
 * and OverlayDone reopen a kept page for drawing over it. Fonts are numbered through m_fontBook,
 * and table rows go to m_tables, which turns them into steps when a page is asked for. When
 * m_laysOutPages is false, no pages are kept: each call makes only the checks it would make and
 * moves the cursor, so a report can be validated without laying it out.
 */
#include "output/PreviewDocument.h"

#include "output/ChartPainter.h"
#include "output/FontFaces.h"
#include "output/ParagraphLines.h"
#include "output/TableFormat.h"
#include "shell/Failure.h"

#include <QGuiApplication>

#include <algorithm>

namespace rzt::output {

namespace {

[[noreturn]] void invalid(const QString &description)
{
    throw Failure(FailureCode::InvalidCall, description);
}

} // namespace

PreviewDocument::PreviewDocument() = default;
PreviewDocument::~PreviewDocument() = default;

// The height comes from the first case that applies: the overlay page, then the last page while
// the document is open, then the unplaced orientation, and finally the PageOrientation property.
int PreviewDocument::PageHeightTwips() const
{
    if (m_overlayPage >= 0 && m_overlayPage < PagesTotal())
        return m_pages[static_cast<size_t>(m_overlayPage)].size.height();
    if (m_state == State::Open && !m_pages.empty())
        return m_pages.back().size.height();
    if (!m_laysOutPages && (m_state == State::Open || m_overlayPage >= 0))
        return m_unplacedLandscape ? PaperWidth : PaperHeight;
    // Orientation 1 swaps the paper's sides, so a landscape page is PaperWidth high.
    return PageOrientation == 1 ? PaperWidth : PaperHeight;
}

int PreviewDocument::PageWidthTwips() const
{
    if (m_overlayPage >= 0 && m_overlayPage < PagesTotal())
        return m_pages[static_cast<size_t>(m_overlayPage)].size.width();
    if (m_state == State::Open && !m_pages.empty())
        return m_pages.back().size.width();
    if (!m_laysOutPages && (m_state == State::Open || m_overlayPage >= 0))
        return m_unplacedLandscape ? PaperHeight : PaperWidth;
    return PageOrientation == 1 ? PaperHeight : PaperWidth;
}

// --- Operations -------------------------------------------------------------

void PreviewDocument::BeginDocument()
{
    // Font metrics are taken from the application's fonts, which exist only under a graphical
    // application object.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Failure(FailureCode::Internal,
                      QStringLiteral("The report document needs the application's fonts, "
                                     "but no graphical application object exists"));
    // Everything from an earlier document is dropped, including an overlay left open.
    m_pages.clear();
    m_pictures.clear();
    m_charts.clear();
    m_tables.clear();
    m_overlayPage = -1;
    m_state = State::Open;
    m_unplacedTable = {};
    if (!m_laysOutPages) {
        beginUnplacedPage();
        return;
    }
    beginPage();
}

void PreviewDocument::WriteParagraph(const QString &text)
{
    checkWritable("WriteParagraph");
    checkSettings();
    if (!m_laysOutPages) {
        m_unplacedTable.active = false;
        checkFont();
        return;
    }
    // A paragraph ends any table in progress, just as the unplaced branch above clears
    // m_unplacedTable.active.
    m_tables.end();

    const int font = currentFont();
    const int lineHeight = m_fontBook.lineHeight(font);
    const int width = PageWidthTwips() - LeftMargin - RightMargin;
    const QStringList lines = paragraphLines(text, m_fontBook.drawingFont(font), width);

    const int height = lineHeight * static_cast<int>(lines.size());
    // The paragraph moves to a new page as a whole when it does not fit below the cursor. For
    // example, 5 lines of 300 twips from CursorY 14000 would pass a bottom at 15000. A cursor
    // already at the top keeps the paragraph, so a paragraph taller than a page does not start
    // page after page.
    if (CursorY + height > pageBottom() && CursorY > TopMargin)
        beginPage();
    const int flags = horizontalAlignment() | TextFlags;
    for (const QString &line : lines) {
        // A paragraph that is still too tall is broken between lines here.
        if (CursorY + lineHeight > pageBottom() && CursorY > TopMargin)
            beginPage();
        // Blank lines draw nothing but still move the cursor down by a line.
        if (!line.isEmpty())
            addText(QRect(LeftMargin, CursorY, width, lineHeight), flags, font, line);
        CursorY += lineHeight;
    }
}

void PreviewDocument::WriteText(const QString &text)
{
    // Text may be drawn over an overlay page, which checkWritable would refuse.
    if (m_overlayPage < 0)
        checkWritable("WriteText");
    checkSettings();
    if (text.isEmpty())
        return;
    if (!m_laysOutPages) {
        checkFont();
        return;
    }
    const int font = currentFont();
    const int lineHeight = m_fontBook.lineHeight(font);
    const int alignment = horizontalAlignment();
    QRect rect;
    // Left-aligned text runs from CursorX to the paper's right edge, not to the right margin, and
    // is at least 1 twip wide. Neither CursorX nor CursorY moves afterwards.
    if (alignment == Qt::AlignLeft)
        rect = QRect(CursorX, CursorY, std::max(1, PageWidthTwips() - CursorX), lineHeight);
    else
        rect = QRect(LeftMargin, CursorY, PageWidthTwips() - LeftMargin - RightMargin, lineHeight);
    addText(rect, alignment | TextFlags, font, text);
}

void PreviewDocument::AddTableRows(const QString &format, const QString &header,
                                   const QString &body, std::optional<int> headerShade,
                                   std::optional<int> bodyShade, bool continueTable)
{
    checkWritable("AddTableRows");
    checkSettings();
    // Without layout, the rows are only checked, in the order addRows checks them.
    if (!m_laysOutPages) {
        checkTableRows(format, continueTable);
        return;
    }
    m_tables.addRows(format, header, body, headerShade, bodyShade, continueTable);
}

void PreviewDocument::StartNewPage()
{
    checkWritable("StartNewPage");
    if (!m_laysOutPages) {
        beginUnplacedPage();
        return;
    }
    beginPage();
}

void PreviewDocument::FinishDocument()
{
    checkWritable("FinishDocument");
    // The state is set before the handler runs, so the handler sees a finished document and can
    // read its pages.
    m_state = State::Finished;
    m_tables.end();
    m_unplacedTable.active = false;
    if (m_endDocumentHandler)
        m_endDocumentHandler();
}

void PreviewDocument::OverlayPage(int page)
{
    if (m_state == State::Empty)
        invalid(QStringLiteral("OverlayPage: there is no document"));
    // Without layout no pages are kept to count, so only the lower bound can be checked. page is
    // counted from 1 and stored from 0.
    if (page < 1 || (m_laysOutPages && page > PagesTotal()))
        throw Failure(FailureCode::SubscriptOutOfRange,
                      QStringLiteral("OverlayPage: page %1 of a document of %2 pages")
                          .arg(page)
                          .arg(PagesTotal()));
    m_overlayPage = page - 1;
}

void PreviewDocument::OverlayDone()
{
    m_overlayPage = -1;
}

void PreviewDocument::PlacePicture(const QImage &picture)
{
    if (m_overlayPage < 0)
        checkWritable("PlacePicture");
    if (picture.isNull())
        invalid(QStringLiteral("PlacePicture: there is no picture"));
    // The corners are built from right and bottom minus 1, so PictureRight and PictureBottom are
    // exclusive: Left 100 and Right 200 give a width of 100.
    const QRect rect(QPoint(PictureLeft, PictureTop), QPoint(PictureRight - 1, PictureBottom - 1));
    if (rect.width() < 1 || rect.height() < 1)
        invalid(QStringLiteral("PlacePicture: the picture rectangle %1,%2 - %3,%4 is empty")
                    .arg(PictureLeft)
                    .arg(PictureTop)
                    .arg(PictureRight)
                    .arg(PictureBottom));
    // Without layout, a picture is only checked.
    if (!m_laysOutPages)
        return;

    // Images that share one cache key are stored once. When the image is not found, index equals
    // the list's size before push_back, which is the new image's place: with 3 pictures, the new
    // one is number 3.
    auto known = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const QImage &image) {
        return image.cacheKey() == picture.cacheKey();
    });
    int index = static_cast<int>(known - m_pictures.begin());
    if (known == m_pictures.end())
        m_pictures.push_back(picture);
    DrawOp op;
    op.kind = DrawOp::Kind::Picture;
    op.rect = rect;
    op.index = index;
    addOp(std::move(op));
}

void PreviewDocument::PlaceChart(const ChartFigures &chart, const QRect &rect)
{
    checkWritable("PlaceChart");
    checkSettings();
    // The painter is checked even without layout, because the pages could not draw the chart
    // later.
    if (!chartPainter())
        throw Failure(FailureCode::Internal,
                      QStringLiteral("The chart %1 cannot be drawn: the program has no chart "
                                     "painter")
                          .arg(chart.title));
    if (rect.width() < 1 || rect.height() < 1)
        invalid(QStringLiteral("PlaceChart: the chart rectangle is empty"));
    if (!m_laysOutPages) {
        checkFont();
        return;
    }
    DrawOp op;
    op.kind = DrawOp::Kind::Chart;
    op.rect = rect;
    // The chart remembers the font current when it is placed and is drawn with that font.
    op.font = static_cast<quint16>(currentFont());
    // Charts are not shared: each placement stores its own copy of the figures.
    op.index = static_cast<int>(m_charts.size());
    m_charts.push_back(chart);
    addOp(std::move(op));
}

void PreviewDocument::setEndDocumentHandler(std::function<void()> handler)
{
    m_endDocumentHandler = std::move(handler);
}

const PreviewDocument::Page &PreviewDocument::pageAt(int index) const
{
    // index counts from 0, while the message counts pages from 1.
    if (index < 0 || index >= PagesTotal())
        throw Failure(
            FailureCode::SubscriptOutOfRange,
            QStringLiteral("Page %1 of a document of %2 pages").arg(index + 1).arg(PagesTotal()));
    return m_pages[static_cast<size_t>(index)];
}

DocumentPage PreviewDocument::page(int index) const
{
    const Page &kept = pageAt(index);
    DocumentPage page;
    page.size = kept.size;
    page.landscape = kept.landscape;
    // The list is sized for the page's own ops plus an estimate of 8 steps per table row, and it
    // is built anew on each call.
    page.ops.reserve(kept.ops.size() + kept.tableRows.rows.size() * 8);
    m_tables.appendSteps(kept.tableRows, kept.ops, page.ops);
    return page;
}

QSize PreviewDocument::pageSize(int index) const
{
    return pageAt(index).size;
}

bool PreviewDocument::pageLandscape(int index) const
{
    return pageAt(index).landscape;
}

PreviewDocument::TableMemory PreviewDocument::tableMemory() const
{
    TableMemory memory;
    memory.bytes = m_tables.sharedBytes();
    for (const Page &page : m_pages) {
        memory.rows += static_cast<qint64>(page.tableRows.rows.size());
        // Capacity is counted, so room that is reserved but not yet used counts as memory too.
        memory.bytes += static_cast<qint64>(
            page.tableRows.rows.capacity() * sizeof(TableLayout::Row)
            + page.tableRows.cellFonts.capacity() * sizeof(TableLayout::CellFont));
    }
    return memory;
}

const QFont &PreviewDocument::drawingFont(int index) const
{
    return m_fontBook.drawingFont(index);
}

std::vector<QLine> PreviewDocument::rulesOf(const DrawOp &rules) const
{
    return m_tables.rulesOf(rules);
}

// --- Checks -----------------------------------------------------------------

void PreviewDocument::checkWritable(const char *operation) const
{
    if (m_state != State::Open)
        invalid(QStringLiteral("%1: no document is open").arg(QLatin1String(operation)));
    // While a page is reopened, operations that add to the document are refused.
    if (m_overlayPage >= 0)
        invalid(QStringLiteral("%1: page %2 is reopened for drawing over it")
                    .arg(QLatin1String(operation))
                    .arg(m_overlayPage + 1));
}

void PreviewDocument::checkSettings() const
{
    // The comparisons are written so that a NaN size fails as well.
    if (!(FontPoints > 0 && FontPoints <= 1000))
        invalid(QStringLiteral("FontPoints %1 is not a font size").arg(FontPoints));
    // Only the remainder by 3 chooses the horizontal alignment (see horizontalAlignment).
    if (TextAlignment < 0 || TextAlignment > 8)
        invalid(QStringLiteral("TextAlignment %1 is not an alignment").arg(TextAlignment));
    // The first character separates columns and the second separates rows; they must differ for a
    // format to split into both.
    if (TableSeparators.size() != 2 || TableSeparators[0] == TableSeparators[1])
        invalid(QStringLiteral("TableSeparators \"%1\" are not two different characters")
                    .arg(TableSeparators));
    // The margins are measured against the page being written, which is the overlay page while one
    // is open.
    if (LeftMargin < 0 || RightMargin < 0 || TopMargin < 0 || BottomMargin < 0
        || LeftMargin + RightMargin >= PageWidthTwips()
        || TopMargin + BottomMargin >= PageHeightTwips())
        invalid(QStringLiteral("The margins %1, %2, %3, %4 leave no room on the page")
                    .arg(LeftMargin)
                    .arg(TopMargin)
                    .arg(RightMargin)
                    .arg(BottomMargin));
}

// What beginPage() sets besides the page itself.
void PreviewDocument::beginUnplacedPage()
{
    // Only the orientation is recorded, and PageHeightTwips and PageWidthTwips read it while no
    // page is kept.
    m_unplacedLandscape = PageOrientation == 1;
    CursorX = LeftMargin;
    CursorY = TopMargin;
}

void PreviewDocument::checkBorderStyle() const
{
    // Any style other than these four is refused before a row is checked.
    switch (TableBorderStyle) {
    case 0:
    case 2:
    case 3:
    case 7:
        break;
    default:
        invalid(QStringLiteral("AddTableRows: TableBorderStyle %1 is not 0, 2, 3 or 7")
                    .arg(TableBorderStyle));
    }
}

// The checks TableLayout::addRows makes before it places a row, in its order.
void PreviewDocument::checkTableRows(const QString &format, bool continueTable)
{
    checkBorderStyle();
    // A table continues only when asked to and when an unplaced table is already active.
    const bool continuing = continueTable && m_unplacedTable.active;
    const bool formatGiven = !format.trimmed().isEmpty();
    if (!formatGiven && !continuing)
        invalid(QStringLiteral("AddTableRows: a new table needs a format"));
    // A format is parsed unless it repeats the format of the table being continued; an unchanged
    // format is not parsed twice.
    if (formatGiven && !(continuing && format == m_unplacedTable.format))
        parseTableFormat(format, columnSeparator(), rowSeparator());
    // A new table forgets the previous table's format.
    if (!continuing)
        m_unplacedTable = {};
    m_unplacedTable.active = true;
    if (formatGiven)
        m_unplacedTable.format = format;
    checkFont();
}

QChar PreviewDocument::columnSeparator() const
{
    return TableSeparators.at(0);
}

QChar PreviewDocument::rowSeparator() const
{
    return TableSeparators.at(1);
}

int PreviewDocument::horizontalAlignment() const
{
    // For example, TextAlignment 5 gives 5 % 3 = 2, so the text is right-aligned.
    switch (TextAlignment % 3) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// --- Fonts ------------------------------------------------------------------

double PreviewDocument::TextWidth(const QString &text)
{
    return m_fontBook.textWidth(currentFont(), text);
}

// What currentFont() would refuse, without measuring the font.
void PreviewDocument::checkFont()
{
    // The face is compared as written, before mapping. A face that is already checked is not
    // checked again, and a failed check leaves m_checkedFace unchanged.
    if (FontFace == m_checkedFace)
        return;
    requireFontFamily(mapFontFace(FontFace));
    m_checkedFace = FontFace;
}

int PreviewDocument::currentFont()
{
    // A font not yet in the book is added and measured here, so this can throw when the family is
    // missing or the book is full.
    return m_fontBook.fontIndex(mapFontFace(FontFace), FontPoints, BoldText);
}

// --- Pages ------------------------------------------------------------------

PreviewDocument::Page &PreviewDocument::writingPage()
{
    return m_pages[static_cast<size_t>(writingPageIndex())];
}

int PreviewDocument::writingPageIndex() const
{
    // Drawing goes to the overlay page while one is open, and otherwise to the last page.
    return m_overlayPage >= 0 ? m_overlayPage : PagesTotal() - 1;
}

int PreviewDocument::pageBottom() const
{
    return PageHeightTwips() - BottomMargin;
}

void PreviewDocument::beginPage()
{
    Page page;
    // Pages of one report are much alike: room for as many rows as the
    // page before saves growing the list row by row, and leaves no room
    // unused once the page is full.
    if (!m_pages.empty())
        page.tableRows.rows.reserve(m_pages.back().tableRows.rows.size());
    // The page takes the orientation that applies when it begins; later changes to PageOrientation
    // affect only later pages.
    page.landscape = PageOrientation == 1;
    page.size = page.landscape ? QSize(PaperHeight, PaperWidth) : QSize(PaperWidth, PaperHeight);
    m_pages.push_back(std::move(page));
    CursorX = LeftMargin;
    CursorY = TopMargin;
}

void PreviewDocument::addOp(DrawOp op)
{
    writingPage().ops.push_back(std::move(op));
}

void PreviewDocument::addText(const QRect &rect, int flags, int font, const QString &text,
                              bool clip)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = rect;
    op.flags = flags;
    // FontBook refuses a font once it holds 0xFFFF, so every font number is at most 0xFFFE and
    // fits into 16 bits.
    op.font = static_cast<quint16>(font);
    op.clip = clip;
    op.text = text;
    addOp(std::move(op));
}

} // namespace rzt::output
