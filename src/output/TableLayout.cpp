#include "output/TableLayout.h"

#include "output/Colour.h"
#include "output/PreviewDocument.h"
#include "shell/Failure.h"

#include <algorithm>
#include <cmath>

namespace rzt::output {

namespace {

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
{
}

void TableLayout::clear()
{
    m_table = Table();
    m_ruleSets.clear();
}

void TableLayout::addRows(const QString &format, const QString &header, const QString &body,
                          std::optional<int> headerShade, std::optional<int> bodyShade,
                          bool continueTable)
{
    PreviewDocument &document = m_document;
    switch (document.TableBorderStyle) {
    case 0:
    case 2:
    case 3:
    case 7:
        break;
    default:
        invalid(QStringLiteral("AddTableRows: TableBorderStyle %1 is not 0, 2, 3 or 7")
                    .arg(document.TableBorderStyle));
    }

    const QChar columnSep = document.columnSeparator();
    const QChar rowSep = document.rowSeparator();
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
        m_table.header.borderStyle = document.TableBorderStyle;
        m_table.header.columns = columns;
    } else if (!headerRows.empty()) {
        m_table.header = {std::move(headerRows), headerShade, document.TableBorderStyle, columns};
        m_table.headerText = header;
    }

    const int font = document.currentFont();
    const int rowHeight = document.m_fontBook.lineHeight(font) + std::max(0, document.LayoutValueB);
    const int left = tableLeft(columns);
    const int style = document.TableBorderStyle;
    const size_t count = bodyRows.size();
    for (size_t i = 0; i < count; ++i) {
        bool pageBegun = false;
        if (document.CursorY + rowHeight > document.pageBottom()
            && document.CursorY > document.TopMargin) {
            document.beginPage();
            placeRepeatedHeader(font, rowHeight);
            pageBegun = true;
        }
        const bool segmentStart = i == 0 || pageBegun;
        const bool segmentEnd
            = i + 1 == count || document.CursorY + 2 * rowHeight > document.pageBottom();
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

std::vector<QLine> TableLayout::rulesOf(const DrawOp &rules) const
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

void TableLayout::placeRow(const QStringList &cells, const std::vector<TableColumn> &columns,
                           int left, int font, int rowHeight, std::optional<int> shade,
                           bool ruleTop, bool ruleBottom, bool ruleCells)
{
    const int width = sumOfWidths(columns);
    const int top = m_document.CursorY;
    const int bottom = top + rowHeight;
    if (shade) {
        DrawOp op;
        op.kind = DrawOp::Kind::Fill;
        op.rect = QRect(left, top, width, rowHeight);
        op.colour = rgbOfColour(*shade);
        m_document.addOp(std::move(op));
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

    const int page = m_document.writingPageIndex();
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
        m_document.addOp(std::move(rules));
}

void TableLayout::placeCell(const QString &text, const QRect &cell, Qt::Alignment alignment,
                            int font)
{
    const int padding = std::max(0, m_document.LayoutValueA) / 2;
    const QRect box = cell.adjusted(padding, 0, -padding, 0);
    if (box.width() < 1)
        return; // a column narrower than its padding shows nothing
    const int flags = static_cast<int>(alignment) | PreviewDocument::TextFlags;
    FontBook &fonts = m_document.m_fontBook;
    if (fonts.surelyFits(font, text, box.width())) {
        m_document.addText(box, flags, font, text);
        return;
    }
    const qreal width = fonts.textWidth(font, text);
    if (width <= box.width()) {
        m_document.addText(box, flags, font, text);
        return;
    }

    // Too wide: a smaller size, in half points, then cut at the edges.
    const DocumentFont base = fonts.font(font);
    const double fitting = std::floor(base.points * box.width() / width * 2) / 2;
    const int smaller
        = fonts.fontIndex(base.family, std::max(fitting, base.points * SmallestShrink), base.bold);
    const bool clip = fonts.textWidth(smaller, text) > box.width();
    m_document.addText(box, flags, smaller, text, clip);
}

void TableLayout::placeRepeatedHeader(int font, int rowHeight)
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
        m_document.CursorY += rowHeight;
    }
}

} // namespace rzt::output
