/*
 * Lays out table rows in the preview document. addRows parses the format and header, then places
 * each body row at the document's cursor; when a row would cross the page bottom it starts a page
 * and repeats the header. placeRow stores only a compact Row per page (its top, a shared Shape
 * index, rule flags and a place in the RowTexts store), plus the smaller fonts of cells that do
 * not fit. appendSteps later expands these into drawing steps, merged with the page's other steps
 * in the order they were written. Shapes, rule sets and texts are shared by all pages and emptied
 * by clear.
 */
#include "output/TableLayout.h"

#include "output/Colour.h"
#include "output/PreviewDocument.h"
#include "shell/Failure.h"

#include <algorithm>
#include <cmath>

namespace rzt::output {

namespace {

// Cells never shrink below 70% of the font size; text that still does not fit is clipped.
constexpr double SmallestShrink = 0.7; // of the font size, for cell texts that do not fit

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

TableLayout::TableLayout(PreviewDocument &document)
    : m_document(document)
{ }

void TableLayout::clear()
{
    m_table = Table();
    m_ruleSets.clear();
    m_shapes.clear();
    m_texts.clear();
}

void TableLayout::addRows(const QString &format, const QString &header, const QString &body,
                          std::optional<int> headerShade, std::optional<int> bodyShade,
                          bool continueTable)
{
    PreviewDocument &document = m_document;
    document.checkBorderStyle();

    const QChar columnSep = document.columnSeparator();
    const QChar rowSep = document.rowSeparator();
    // Without an active table, continueTable is ignored and a new table begins.
    const bool continuing = continueTable && m_table.active;

    // A continuing table keeps its columns unless the format changes.
    const bool formatGiven = !format.trimmed().isEmpty();
    if (!formatGiven && !continuing)
        invalid(QStringLiteral("AddTableRows: a new table needs a format"));
    std::optional<std::vector<TableColumn>> parsed;
    // The same format string on a continuing table is not parsed again; the stored columns are
    // reused.
    if (formatGiven && !(continuing && format == m_table.format))
        parsed = parseTableFormat(format, columnSep, rowSep);
    // The reports pass the same header with every row: split it once.
    const bool sameHeader = continuing && !header.isEmpty() && header == m_table.headerText;
    std::vector<QStringList> headerRows;
    if (!sameHeader)
        headerRows = splitTableText(header, columnSep, rowSep);
    const std::vector<QStringList> bodyRows = splitTableText(body, columnSep, rowSep);

    // m_table is replaced only after all parsing, so a Failure from parseTableFormat leaves the
    // previous table intact.
    if (!continuing)
        m_table = Table();
    m_table.active = true;
    if (formatGiven)
        m_table.format = format;
    if (parsed)
        m_table.columns = std::move(*parsed);
    const std::vector<TableColumn> &columns = m_table.columns;
    // With the same header, only shade, border style and columns are refreshed. A new non-empty
    // header replaces rows and text. An empty header on a continuing table keeps the previous
    // repeated header; a new table was already reset to none.
    if (sameHeader) {
        m_table.header.shade = headerShade;
        m_table.header.borderStyle = document.TableBorderStyle;
        m_table.header.columns = columns;
    } else if (!headerRows.empty()) {
        m_table.header = {std::move(headerRows), headerShade, document.TableBorderStyle, columns};
        m_table.headerText = header;
    }

    const int font = document.currentFont();
    // Row height is the font's line height plus LayoutValueB when that value is positive.
    const int rowHeight = document.m_fontBook.lineHeight(font) + std::max(0, document.LayoutValueB);
    const int left = tableLeft(columns);
    const int style = document.TableBorderStyle;
    const size_t count = bodyRows.size();
    for (size_t i = 0; i < count; ++i) {
        bool pageBegun = false;
        // A row moves to a new page only if the cursor is below the top margin. A row taller than
        // the page is therefore placed at the top rather than pushed onto page after page.
        if (document.CursorY + rowHeight > document.pageBottom()
            && document.CursorY > document.TopMargin) {
            document.beginPage();
            placeRepeatedHeader(font, rowHeight);
            pageBegun = true;
        }
        const bool segmentStart = i == 0 || pageBegun;
        // A segment ends at the last row, or where the next row would no longer fit. This is where
        // style 3 draws its closing rule.
        const bool segmentEnd
            = i + 1 == count || document.CursorY + 2 * rowHeight > document.pageBottom();
        // Style 0 draws no rules. Any other style draws a top rule at each segment's start. Style
        // 3 adds a bottom rule at a segment's end, and style 7 adds a bottom rule under every row
        // plus vertical rules between cells.
        placeRow(bodyRows[i], columns, left, font, rowHeight, bodyShade, segmentStart && style != 0,
                 style == 7 || (style == 3 && segmentEnd), style == 7);
        document.CursorY += rowHeight;
    }
}

int TableLayout::tableLeft(const std::vector<TableColumn> &columns) const
{
    const PreviewDocument &document = m_document;
    const int width = sumOfWidths(columns);
    const int pageWidth = document.PageWidthTwips();
    const int room = pageWidth - document.LeftMargin - document.RightMargin;
    // Too wide for the margins (the invoice list's twelve columns on a
    // window whose margins no report has set): centred on the paper, so
    // that none of it falls off the page unless it is wider than the paper.
    if (width > room)
        return std::max(0, (pageWidth - width) / 2);
    switch (document.horizontalAlignment()) {
    case Qt::AlignHCenter:
        return document.LeftMargin + (room - width) / 2;
    case Qt::AlignRight:
        return document.LeftMargin + room - width;
    default:
        return document.LeftMargin;
    }
}

int TableLayout::ruleSet(int left, const std::vector<TableColumn> &columns)
{
    // Rows of one table share their set: compare in place, build only a new one.
    const auto sameEdges = [&](const std::vector<int> &edges) {
        // Matches the left edge, then each running right edge; any mismatch builds a new set.
        if (edges.size() != columns.size() + 1 || edges.front() != left)
            return false;
        int x = left;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (edges[i + 1] != (x += columns[i].width))
                return false;
        }
        return true;
    };
    // Only the last set is compared, so tables that alternate between two column layouts add a set
    // at each switch.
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

std::vector<QLine> TableLayout::rulesOf(const DrawOp &rules) const
{
    std::vector<QLine> lines;
    if (rules.kind != DrawOp::Kind::Rules)
        return lines;
    const QRect &row = rules.rect;
    const int right = row.left() + row.width();
    const int bottom = row.top() + row.height();
    // Horizontal rules span the row's rectangle, and vertical lines come from the rule set's
    // edges. An index of -1, or one out of range, adds no verticals.
    if (rules.flags & DrawOp::RuleAbove)
        lines.emplace_back(row.left(), row.top(), right, row.top());
    if (rules.flags & DrawOp::RuleBelow)
        lines.emplace_back(row.left(), bottom, right, bottom);
    if (rules.index >= 0 && rules.index < static_cast<int>(m_ruleSets.size()))
        for (int x : m_ruleSets[static_cast<size_t>(rules.index)])
            lines.emplace_back(x, row.top(), x, bottom);
    return lines;
}

quint32 TableLayout::shapeOf(Shape shape)
{
    // Rows come table by table, and the header rows of a page between
    // them: the shape is nearly always one of the last few.
    const auto same = [&shape](const Shape &other) {
        return other.left == shape.left && other.height == shape.height
            && other.padding == shape.padding && other.font == shape.font
            && other.ruleSet == shape.ruleSet && other.shade == shape.shade
            && other.columns == shape.columns;
    };
    const size_t count = m_shapes.size();
    // Only the last four shapes are searched; an older duplicate is added again, which costs
    // memory but changes nothing drawn.
    for (size_t back = 1; back <= std::min<size_t>(count, 4); ++back)
        if (same(m_shapes[count - back]))
            return static_cast<quint32>(count - back);

    m_shapes.push_back(std::move(shape));
    return static_cast<quint32>(count);
}

void TableLayout::placeRow(const QStringList &cells, const std::vector<TableColumn> &columns,
                           int left, int font, int rowHeight, std::optional<int> shade,
                           bool ruleTop, bool ruleBottom, bool ruleCells)
{
    const int top = m_document.CursorY;
    const int bottom = top + rowHeight;
    // Half of LayoutValueA pads each side, or nothing when it is negative. For example, 100 leaves
    // a text box 100 twips narrower than the column.
    const int padding = std::max(0, m_document.LayoutValueA) / 2;

    // The size each cell is drawn in, decided now as the page's place is:
    // a text too wide for its cell is drawn smaller, in half points, and
    // what still does not fit is cut at the edges.
    FontBook &fonts = m_document.m_fontBook;
    PreviewDocument::Page &page = m_document.writingPage();
    const quint32 rowIndex = static_cast<quint32>(page.tableRows.rows.size());
    std::vector<CellFont> &cellFonts = page.tableRows.cellFonts;
    const size_t cellFontsBefore = cellFonts.size();
    const qsizetype cellCount = std::min<qsizetype>(cells.size(), qsizetype(columns.size()));
    try {
        for (qsizetype c = 0; c < cellCount; ++c) {
            const QString &text = cells[c];
            const int boxWidth = columns[size_t(c)].width - 2 * padding;
            // surelyFits is a quick check, so only texts that may not fit are measured.
            if (text.isEmpty() || boxWidth < 1 || fonts.surelyFits(font, text, boxWidth))
                continue;
            const qreal width = fonts.textWidth(font, text);
            if (width <= boxWidth)
                continue;
            const DocumentFont base = fonts.font(font);
            // Example: a 12 pt text 1200 wide in a 900 box gives 9 pt. At 2000 wide it gives 5,
            // which the 0.7 floor raises to 8.4 pt, likely clipped.
            const double fitting = std::floor(base.points * boxWidth / width * 2) / 2;
            const int smaller = fonts.fontIndex(
                base.family, std::max(fitting, base.points * SmallestShrink), base.bold);
            const bool clip = fonts.textWidth(smaller, text) > boxWidth;
            // Only cells drawn in a smaller font are recorded, in row-then-column order, which
            // appendRowSteps relies on to consume them with one moving pointer.
            cellFonts.push_back(
                {rowIndex, static_cast<quint16>(c), static_cast<quint16>(smaller), clip});
        }
    } catch (...) {
        // On a failure, the fonts this row added are removed, so the page holds no entries for a
        // row it never receives.
        cellFonts.resize(cellFontsBefore);
        throw;
    }

    Row row;
    row.top = top;
    // Records how many of the page's other steps precede this row, so appendSteps can put them
    // back in the same order.
    row.stepsBefore = static_cast<quint32>(page.ops.size());
    const int pageIndex = m_document.writingPageIndex();
    // The rule under the row before already draws this one.
    if (ruleTop && !(m_table.ruledBottomPage == pageIndex && m_table.ruledBottomY == top))
        row.rules |= DrawOp::RuleAbove;
    if (ruleBottom) {
        row.rules |= DrawOp::RuleBelow;
        // Remembers where this bottom rule lies, so a following row starting at the same page and
        // height skips its own top rule.
        m_table.ruledBottomPage = pageIndex;
        m_table.ruledBottomY = bottom;
    }

    Shape shape;
    shape.columns = columns;
    shape.left = left;
    shape.width = sumOfWidths(columns);
    shape.height = rowHeight;
    shape.padding = padding;
    shape.font = font;
    // Only style 7 rows get a rule set; -1 means no vertical rules.
    shape.ruleSet = ruleCells ? ruleSet(left, columns) : -1;
    if (shade)
        shape.shade = rgbOfColour(*shade);
    row.shape = shapeOf(std::move(shape));

    // Texts are stored for exactly the column count: missing cells as empty and extra cells
    // dropped, matching what appendRowSteps reads back.
    const RowTexts::Place texts = m_texts.append(cells, qsizetype(columns.size()));
    row.textBlock = texts.block;
    row.textOffset = texts.offset;
    page.tableRows.rows.push_back(row);
}

void TableLayout::appendRowSteps(const Row &row, const CellFont *&cellFont,
                                 const CellFont *cellFontsEnd, quint32 rowIndex,
                                 std::vector<DrawOp> &steps) const
{
    const Shape &shape = m_shapes[row.shape];
    // A shade fills the whole row before its texts are drawn over it.
    if (shape.shade) {
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.rect = QRect(shape.left, row.top, shape.width, shape.height);
        op.colour = *shape.shade;
        steps.push_back(std::move(op));
    }

    RowTexts::Reader texts(m_texts, {row.textBlock, row.textOffset});
    int x = shape.left;
    for (size_t c = 0; c < shape.columns.size(); ++c) {
        const TableColumn &column = shape.columns[c];
        const QRect box = QRect(x, row.top, column.width, shape.height)
                              .adjusted(shape.padding, 0, -shape.padding, 0);
        x += column.width;
        // next() runs for every column, including skipped ones, to keep the reader in step with
        // the stored cells.
        QString text = texts.next();
        // A column narrower than its padding shows nothing.
        if (text.isEmpty() || box.width() < 1)
            continue;
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.rect = box;
        op.flags = static_cast<int>(column.alignment) | PreviewDocument::TextFlags;
        op.font = static_cast<quint16>(shape.font);
        // The pointer advances only on a match, so the cell fonts must stay in the order placeRow
        // wrote them.
        if (cellFont != cellFontsEnd && cellFont->row == rowIndex && cellFont->column == c) {
            op.font = cellFont->font;
            op.clip = cellFont->clip;
            ++cellFont;
        }
        op.text = std::move(text);
        steps.push_back(std::move(op));
    }

    // A Rules step is added only when there is something to draw: a horizontal rule flag or a rule
    // set.
    if (row.rules != 0 || shape.ruleSet >= 0) {
        DrawOp rules;
        rules.kind = DrawOp::Kind::Rules;
        rules.rect = QRect(shape.left, row.top, shape.width, shape.height);
        rules.flags = row.rules;
        rules.index = shape.ruleSet;
        steps.push_back(std::move(rules));
    }
}

void TableLayout::appendSteps(const PageRows &rows, const std::vector<DrawOp> &others,
                              std::vector<DrawOp> &steps) const
{
    const CellFont *cellFont = rows.cellFonts.data();
    const CellFont *cellFontsEnd = cellFont + rows.cellFonts.size();
    size_t other = 0;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const Row &row = rows.rows[i];
        // The other steps written before this row are emitted first, bounded also by the number of
        // steps actually present.
        for (; other < row.stepsBefore && other < others.size(); ++other)
            steps.push_back(others[other]);
        appendRowSteps(row, cellFont, cellFontsEnd, static_cast<quint32>(i), steps);
    }
    // Steps written after the last row follow at the end.
    steps.insert(steps.end(), others.begin() + static_cast<std::ptrdiff_t>(other), others.end());
}

qsizetype TableLayout::sharedBytes() const
{
    // Counts only what all pages share (shapes, their column copies and the text store), not the
    // per-page rows.
    qsizetype bytes = qsizetype(m_shapes.capacity() * sizeof(Shape));
    for (const Shape &shape : m_shapes)
        bytes += qsizetype(shape.columns.capacity() * sizeof(TableColumn));
    return bytes + m_texts.memoryUse();
}

void TableLayout::placeRepeatedHeader(int font, int rowHeight)
{
    const RepeatedHeader &header = m_table.header;
    // A table without header rows repeats nothing on new pages.
    if (header.rows.empty())
        return;
    // The header keeps the columns it was stored with, so its left edge is computed from those,
    // not from the body's current columns.
    const int left = tableLeft(header.columns);
    const int style = header.borderStyle;
    const size_t count = header.rows.size();
    for (size_t i = 0; i < count; ++i) {
        // Header rows follow the same rule scheme as a body segment, with the last header row
        // closing style 3.
        placeRow(header.rows[i], header.columns, left, font, rowHeight, header.shade,
                 i == 0 && style != 0, style == 7 || (style == 3 && i + 1 == count), style == 7);
        m_document.CursorY += rowHeight;
    }
}

} // namespace rzt::output
