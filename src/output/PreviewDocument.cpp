#include "output/PreviewDocument.h"

#include "output/Colour.h"
#include "output/FontFaces.h"
#include "shell/Failure.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace rzt::output {

namespace {

constexpr double SmallestShrink = 0.7; // of the font size, for cell texts that do not fit
constexpr int TextFlags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;
constexpr QChar kBreakAfterComma(0x200B); // zero-width space

[[noreturn]] void invalid(const QString &description)
{
    throw Failure(FailureCode::InvalidCall, description);
}

int sumOfWidths(const std::vector<TableColumn> &columns)
{
    int width = 0;
    for (const TableColumn &column : columns)
        width += column.width;
    return width;
}

} // namespace

PreviewDocument::PreviewDocument() = default;
PreviewDocument::~PreviewDocument() = default;

int PreviewDocument::PageHeightTwips() const
{
    if (m_overlayPage >= 0)
        return m_pages[static_cast<size_t>(m_overlayPage)].size.height();
    if (m_state == State::Open && !m_pages.empty())
        return m_pages.back().size.height();
    return PageOrientation == 1 ? PaperWidth : PaperHeight;
}

int PreviewDocument::PageWidthTwips() const
{
    if (m_overlayPage >= 0)
        return m_pages[static_cast<size_t>(m_overlayPage)].size.width();
    if (m_state == State::Open && !m_pages.empty())
        return m_pages.back().size.width();
    return PageOrientation == 1 ? PaperHeight : PaperWidth;
}

// --- Operations -------------------------------------------------------------

void PreviewDocument::BeginDocument()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Failure(FailureCode::Internal,
                      QStringLiteral("The report document needs the application's fonts, "
                                     "but no graphical application object exists"));
    m_pages.clear();
    m_pictures.clear();
    m_ruleSets.clear();
    m_table = Table();
    m_overlayPage = -1;
    m_state = State::Open;
    beginPage();
}

void PreviewDocument::WriteParagraph(const QString &text)
{
    checkWritable("WriteParagraph");
    checkSettings();
    m_table.active = false;

    const int font = currentFont();
    const int lineHeight = m_metrics[static_cast<size_t>(font)].lineHeight;
    const int width = PageWidthTwips() - LeftMargin - RightMargin;

    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QStringView part : QStringView(text).split(QLatin1Char('\n'))) {
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        if (part.trimmed().isEmpty()) {
            lines.append(QString());
            continue;
        }
        // A list written with commas ("S01,S02,...") may break after each
        // comma, which the line-breaking rules do not allow before a letter
        // or a digit: a zero-width space there marks the place, and is taken
        // out of the lines again.
        QString paragraph = part.toString();
        paragraph.replace(QLatin1Char(','), QString(QLatin1Char(',')) + kBreakAfterComma);
        QTextLayout layout(paragraph, drawingFont(font));
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString shown
                = paragraph.mid(line.textStart(), line.textLength()).remove(kBreakAfterComma);
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            lines.append(shown);
        }
        layout.endLayout();
    }

    const int height = lineHeight * static_cast<int>(lines.size());
    if (CursorY + height > pageBottom() && CursorY > TopMargin)
        beginPage();
    const int flags = horizontalAlignment() | TextFlags;
    for (const QString &line : lines) {
        if (CursorY + lineHeight > pageBottom() && CursorY > TopMargin)
            beginPage();
        if (!line.isEmpty())
            addText(QRect(LeftMargin, CursorY, width, lineHeight), flags, font, line);
        CursorY += lineHeight;
    }
}

void PreviewDocument::WriteText(const QString &text)
{
    if (m_overlayPage < 0)
        checkWritable("WriteText");
    checkSettings();
    if (text.isEmpty())
        return;
    const int font = currentFont();
    const int lineHeight = m_metrics[static_cast<size_t>(font)].lineHeight;
    const int alignment = horizontalAlignment();
    QRect rect;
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

    const QChar columnSep = columnSeparator();
    const QChar rowSep = rowSeparator();
    const bool continuing = continueTable && m_table.active;

    // A continuing table keeps its columns unless the format changes.
    const bool formatGiven = !format.trimmed().isEmpty();
    if (!formatGiven && !continuing)
        invalid(QStringLiteral("AddTableRows: a new table needs a format"));
    std::optional<std::vector<TableColumn>> parsed;
    if (formatGiven && !(continuing && format == m_table.format))
        parsed = parseTableFormat(format, columnSep, rowSep);
    // The reports pass the same header with every row: split it once.
    const bool sameHeader = continuing && !header.isEmpty() && header == m_table.headerText;
    std::vector<QStringList> headerRows;
    if (!sameHeader)
        headerRows = splitTableText(header, columnSep, rowSep);
    const std::vector<QStringList> bodyRows = splitTableText(body, columnSep, rowSep);

    if (!continuing)
        m_table = Table();
    m_table.active = true;
    if (formatGiven)
        m_table.format = format;
    if (parsed)
        m_table.columns = std::move(*parsed);
    const std::vector<TableColumn> &columns = m_table.columns;
    if (sameHeader) {
        m_table.header.shade = headerShade;
        m_table.header.borderStyle = TableBorderStyle;
        m_table.header.columns = columns;
    } else if (!headerRows.empty()) {
        m_table.header = {std::move(headerRows), headerShade, TableBorderStyle, columns};
        m_table.headerText = header;
    }

    const int font = currentFont();
    const int rowHeight
        = m_metrics[static_cast<size_t>(font)].lineHeight + std::max(0, LayoutValueB);
    const int left = tableLeft(columns);
    const int style = TableBorderStyle;
    const size_t count = bodyRows.size();
    for (size_t i = 0; i < count; ++i) {
        bool pageBegun = false;
        if (CursorY + rowHeight > pageBottom() && CursorY > TopMargin) {
            beginPage();
            placeRepeatedHeader(font, rowHeight);
            pageBegun = true;
        }
        const bool segmentStart = i == 0 || pageBegun;
        const bool segmentEnd = i + 1 == count || CursorY + 2 * rowHeight > pageBottom();
        placeRow(bodyRows[i], columns, left, font, rowHeight, bodyShade, segmentStart && style != 0,
                 style == 7 || (style == 3 && segmentEnd), style == 7);
        CursorY += rowHeight;
    }
}

void PreviewDocument::StartNewPage()
{
    checkWritable("StartNewPage");
    beginPage();
}

void PreviewDocument::FinishDocument()
{
    checkWritable("FinishDocument");
    m_state = State::Finished;
    m_table.active = false;
    if (m_endDocumentHandler)
        m_endDocumentHandler();
}

void PreviewDocument::OverlayPage(int page)
{
    if (m_state == State::Empty)
        invalid(QStringLiteral("OverlayPage: there is no document"));
    if (page < 1 || page > PagesTotal())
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
    const QRect rect(QPoint(PictureLeft, PictureTop), QPoint(PictureRight - 1, PictureBottom - 1));
    if (rect.width() < 1 || rect.height() < 1)
        invalid(QStringLiteral("PlacePicture: the picture rectangle %1,%2 - %3,%4 is empty")
                    .arg(PictureLeft)
                    .arg(PictureTop)
                    .arg(PictureRight)
                    .arg(PictureBottom));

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

void PreviewDocument::setEndDocumentHandler(std::function<void()> handler)
{
    m_endDocumentHandler = std::move(handler);
}

const DocumentPage &PreviewDocument::page(int index) const
{
    if (index < 0 || index >= PagesTotal())
        throw Failure(
            FailureCode::SubscriptOutOfRange,
            QStringLiteral("Page %1 of a document of %2 pages").arg(index + 1).arg(PagesTotal()));
    return m_pages[static_cast<size_t>(index)];
}

const QFont &PreviewDocument::drawingFont(int index) const
{
    return m_drawingFonts.at(static_cast<size_t>(index));
}

// --- Checks -----------------------------------------------------------------

void PreviewDocument::checkWritable(const char *operation) const
{
    if (m_state != State::Open)
        invalid(QStringLiteral("%1: no document is open").arg(QLatin1String(operation)));
    if (m_overlayPage >= 0)
        invalid(QStringLiteral("%1: page %2 is reopened for drawing over it")
                    .arg(QLatin1String(operation))
                    .arg(m_overlayPage + 1));
}

void PreviewDocument::checkSettings() const
{
    if (!(FontPoints > 0 && FontPoints <= 1000))
        invalid(QStringLiteral("FontPoints %1 is not a font size").arg(FontPoints));
    if (TextAlignment < 0 || TextAlignment > 8)
        invalid(QStringLiteral("TextAlignment %1 is not an alignment").arg(TextAlignment));
    if (TableSeparators.size() != 2 || TableSeparators[0] == TableSeparators[1])
        invalid(QStringLiteral("TableSeparators \"%1\" are not two different characters")
                    .arg(TableSeparators));
    if (LeftMargin < 0 || RightMargin < 0 || TopMargin < 0 || BottomMargin < 0
        || LeftMargin + RightMargin >= PageWidthTwips()
        || TopMargin + BottomMargin >= PageHeightTwips())
        invalid(QStringLiteral("The margins %1, %2, %3, %4 leave no room on the page")
                    .arg(LeftMargin)
                    .arg(TopMargin)
                    .arg(RightMargin)
                    .arg(BottomMargin));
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

int PreviewDocument::fontIndex(const QString &family, double points, bool bold)
{
    const DocumentFont wanted {family, points, bold};
    if (m_lastFont >= 0 && m_fonts[static_cast<size_t>(m_lastFont)] == wanted)
        return m_lastFont;
    auto known = std::find(m_fonts.begin(), m_fonts.end(), wanted);
    if (known != m_fonts.end()) {
        m_lastFont = static_cast<int>(known - m_fonts.begin());
        return m_lastFont;
    }
    if (m_fonts.size() >= 0xFFFF)
        invalid(QStringLiteral("Too many fonts in one document"));
    // Laid out with a substitute, the pages would show empty boxes.
    requireFontFamily(family);

    QFont font(family);
    // Pixels of this font are twips: 20 twips to the point.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 20))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    QFontMetricsF metrics(font);
    const int lineHeight = static_cast<int>(std::ceil(metrics.lineSpacing()));
    std::vector<qreal> latin(0x100);
    for (char16_t code = 0; code < 0x100; ++code)
        latin[code]
            = QChar(code).isPrint() ? metrics.horizontalAdvance(QChar(code)) : metrics.maxWidth();

    m_fonts.push_back(wanted);
    m_drawingFonts.push_back(font);
    m_metrics.push_back({metrics, lineHeight, std::move(latin), {}});
    m_lastFont = static_cast<int>(m_fonts.size() - 1);
    return m_lastFont;
}

int PreviewDocument::currentFont()
{
    return fontIndex(mapFontFace(FontFace), FontPoints, BoldText);
}

qreal PreviewDocument::textWidth(int font, const QString &text) const
{
    return m_metrics[static_cast<size_t>(font)].metrics.horizontalAdvance(text);
}

// Shaping a text to measure it is slow; the sum of its characters' own
// advances, with a little room for what shaping changes, settles most cells
// of a table at once. Texts it cannot vouch for are measured.
bool PreviewDocument::surelyFits(int font, const QString &text, int width)
{
    constexpr qreal Room = 0.9;
    FontMetrics &metrics = m_metrics[static_cast<size_t>(font)];
    qreal sum = 0;
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code < 0x100) {
            sum += metrics.latinAdvances[code];
        } else if (ch.isSurrogate() || QChar::isMark(code)) {
            return false;
        } else {
            auto known = metrics.otherAdvances.constFind(code);
            if (known == metrics.otherAdvances.cend())
                known = metrics.otherAdvances.insert(code, metrics.metrics.horizontalAdvance(ch));
            sum += *known;
        }
        if (sum > width * Room)
            return false;
    }
    return true;
}

// --- Pages ------------------------------------------------------------------

DocumentPage &PreviewDocument::writingPage()
{
    return m_pages[static_cast<size_t>(writingPageIndex())];
}

int PreviewDocument::writingPageIndex() const
{
    return m_overlayPage >= 0 ? m_overlayPage : PagesTotal() - 1;
}

int PreviewDocument::pageBottom() const
{
    return PageHeightTwips() - BottomMargin;
}

void PreviewDocument::beginPage()
{
    DocumentPage page;
    // Pages of one report are much alike: room for as many steps as the
    // page before saves growing the list step by step.
    if (!m_pages.empty())
        page.ops.reserve(m_pages.back().ops.size() + 16);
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
    op.font = static_cast<quint16>(font);
    op.clip = clip;
    op.text = text;
    addOp(std::move(op));
}

int PreviewDocument::ruleSet(int left, const std::vector<TableColumn> &columns)
{
    // Rows of one table share their set: compare in place, build only a new one.
    const auto sameEdges = [&](const std::vector<int> &edges) {
        if (edges.size() != columns.size() + 1 || edges.front() != left)
            return false;
        int x = left;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (edges[i + 1] != (x += columns[i].width))
                return false;
        }
        return true;
    };
    if (m_ruleSets.empty() || !sameEdges(m_ruleSets.back())) {
        std::vector<int> edges;
        edges.reserve(columns.size() + 1);
        int x = left;
        edges.push_back(x);
        for (const TableColumn &column : columns)
            edges.push_back(x += column.width);
        m_ruleSets.push_back(std::move(edges));
    }
    return static_cast<int>(m_ruleSets.size() - 1);
}

std::vector<QLine> PreviewDocument::rulesOf(const DrawOp &rules) const
{
    std::vector<QLine> lines;
    if (rules.kind != DrawOp::Kind::Rules)
        return lines;
    const QRect &row = rules.rect;
    const int right = row.left() + row.width();
    const int bottom = row.top() + row.height();
    if (rules.flags & DrawOp::RuleAbove)
        lines.emplace_back(row.left(), row.top(), right, row.top());
    if (rules.flags & DrawOp::RuleBelow)
        lines.emplace_back(row.left(), bottom, right, bottom);
    if (rules.index >= 0 && rules.index < static_cast<int>(m_ruleSets.size()))
        for (int x : m_ruleSets[static_cast<size_t>(rules.index)])
            lines.emplace_back(x, row.top(), x, bottom);
    return lines;
}

// --- Tables -----------------------------------------------------------------

int PreviewDocument::tableLeft(const std::vector<TableColumn> &columns) const
{
    const int width = sumOfWidths(columns);
    const int room = PageWidthTwips() - LeftMargin - RightMargin;
    // Too wide for the margins (the invoice list's twelve columns on a
    // window whose margins no report has set): centred on the paper, so
    // that none of it falls off the page unless it is wider than the paper.
    if (width > room)
        return std::max(0, (PageWidthTwips() - width) / 2);
    switch (horizontalAlignment()) {
    case Qt::AlignHCenter:
        return LeftMargin + (room - width) / 2;
    case Qt::AlignRight:
        return LeftMargin + room - width;
    default:
        return LeftMargin;
    }
}

void PreviewDocument::placeRow(const QStringList &cells, const std::vector<TableColumn> &columns,
                               int left, int font, int rowHeight, std::optional<int> shade,
                               bool ruleTop, bool ruleBottom, bool ruleCells)
{
    const int width = sumOfWidths(columns);
    const int top = CursorY;
    const int bottom = top + rowHeight;
    if (shade) {
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.rect = QRect(left, top, width, rowHeight);
        op.colour = rgbOfColour(*shade);
        addOp(std::move(op));
    }

    int x = left;
    const qsizetype cellCount = cells.size();
    for (size_t c = 0; c < columns.size(); ++c) {
        const qsizetype index = static_cast<qsizetype>(c);
        if (index < cellCount && !cells[index].isEmpty())
            placeCell(cells[index], QRect(x, top, columns[c].width, rowHeight),
                      columns[c].alignment, font);
        x += columns[c].width;
    }

    const int page = writingPageIndex();
    DrawOp rules;
    rules.kind = DrawOp::Kind::Rules;
    rules.rect = QRect(left, top, width, rowHeight);
    // The rule under the row before already draws this one.
    if (ruleTop && !(m_table.ruledBottomPage == page && m_table.ruledBottomY == top))
        rules.flags |= DrawOp::RuleAbove;
    if (ruleBottom) {
        rules.flags |= DrawOp::RuleBelow;
        m_table.ruledBottomPage = page;
        m_table.ruledBottomY = bottom;
    }
    if (ruleCells)
        rules.index = ruleSet(left, columns);
    if (rules.flags != 0 || rules.index >= 0)
        addOp(std::move(rules));
}

void PreviewDocument::placeCell(const QString &text, const QRect &cell, Qt::Alignment alignment,
                                int font)
{
    const int padding = std::max(0, LayoutValueA) / 2;
    const QRect box = cell.adjusted(padding, 0, -padding, 0);
    if (box.width() < 1)
        return; // a column narrower than its padding shows nothing
    const int flags = static_cast<int>(alignment) | TextFlags;
    if (surelyFits(font, text, box.width())) {
        addText(box, flags, font, text);
        return;
    }
    const qreal width = textWidth(font, text);
    if (width <= box.width()) {
        addText(box, flags, font, text);
        return;
    }

    // Too wide: a smaller size, in half points, then cut at the edges.
    const DocumentFont base = m_fonts[static_cast<size_t>(font)];
    const double fitting = std::floor(base.points * box.width() / width * 2) / 2;
    const int smaller
        = fontIndex(base.family, std::max(fitting, base.points * SmallestShrink), base.bold);
    const bool clip = textWidth(smaller, text) > box.width();
    addText(box, flags, smaller, text, clip);
}

void PreviewDocument::placeRepeatedHeader(int font, int rowHeight)
{
    const RepeatedHeader &header = m_table.header;
    if (header.rows.empty())
        return;
    const int left = tableLeft(header.columns);
    const int style = header.borderStyle;
    const size_t count = header.rows.size();
    for (size_t i = 0; i < count; ++i) {
        placeRow(header.rows[i], header.columns, left, font, rowHeight, header.shade,
                 i == 0 && style != 0, style == 7 || (style == 3 && i + 1 == count), style == 7);
        CursorY += rowHeight;
    }
}

} // namespace rzt::output
