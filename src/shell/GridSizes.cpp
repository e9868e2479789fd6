/*
 * Keeps a grid's column widths and row heights in twips in two vectors that grow only as sizes are
 * set, so unset entries read as the defaults. Every accessor checks its index against the grid
 * before touching a vector, and setters also refuse negative sizes. Auto-sizing estimates each
 * text's width from a fixed width per character, narrow or wide, and gives each column its widest
 * text plus a margin.
 */
#include "shell/GridSizes.h"

#include "shell/Failure.h"
#include "shell/Grid.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace rzt {

namespace {

constexpr int kNarrowCharWidth = 120;
constexpr int kWideCharWidth = 240;
constexpr int kAutoSizeMargin = 120;

// Characters that East Asian fonts draw at twice the width of a Latin
// letter: Hangul, CJK symbols and ideographs, kana, Yi, full-width forms.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E)
        || (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The estimated width of the longest line of text, in twips.
int textWidth(const QString &text)
{
    // line restarts at each line break while widest keeps the longest so far, so "ab\ncde" gives 3
    // × 120 = 360, not 600.
    int widest = 0;
    int line = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            line = 0;
            continue;
        }
        char32_t c = ch.unicode();
        // A surrogate pair counts as one character, judged by its code point; a lone surrogate
        // counts as narrow.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, text.at(i + 1));
            ++i;
        }
        line += isWide(c) ? kWideCharWidth : kNarrowCharWidth;
        widest = std::max(widest, line);
    }
    return widest;
}

void checkNotNegative(int twips, const char *what)
{
    if (twips < 0)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The grid's %1 cannot be set to %2")
                          .arg(QLatin1String(what))
                          .arg(twips));
}

int sizeAt(const std::vector<int> &sizes, int index, int defaultSize)
{
    const auto at = static_cast<size_t>(index);
    return at < sizes.size() ? sizes[at] : defaultSize;
}

void setSizeAt(std::vector<int> &sizes, int index, int twips, int defaultSize)
{
    const auto at = static_cast<size_t>(index);
    // Growing fills the gap with defaultSize, so setting index 5 of an empty vector leaves 0 to 4
    // at the default.
    if (at >= sizes.size())
        sizes.resize(at + 1, defaultSize);
    sizes[at] = twips;
}

} // namespace

GridSizes::GridSizes(const Grid &grid)
    : m_grid(grid)
{ }

int GridSizes::columnWidth(int column) const
{
    m_grid.checkColumn(column);
    return sizeAt(m_widths, column, DefaultColumnWidth);
}

void GridSizes::setColumnWidth(int column, int twips)
{
    m_grid.checkColumn(column);
    checkNotNegative(twips, "column width");
    setSizeAt(m_widths, column, twips, DefaultColumnWidth);
}

int GridSizes::rowHeight(int row) const
{
    m_grid.checkRow(row);
    return sizeAt(m_heights, row, DefaultRowHeight);
}

void GridSizes::setRowHeight(int row, int twips)
{
    m_grid.checkRow(row);
    checkNotNegative(twips, "row height");
    setSizeAt(m_heights, row, twips, DefaultRowHeight);
}

void GridSizes::autoSizeColumns()
{
    // An empty grid has no column 0 to check, so nothing is sized.
    if (m_grid.columnCount() > 0)
        autoSizeColumns(0, m_grid.columnCount() - 1);
}

void GridSizes::autoSizeColumns(int firstColumn, int lastColumn)
{
    m_grid.checkColumn(firstColumn);
    m_grid.checkColumn(lastColumn);
    // Both ends are checked before the swap, so a reversed range such as 4 to 1 sizes columns 1 to
    // 4.
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        int widest = 0;
        for (int row = 0; row < m_grid.rowCount(); ++row)
            widest = std::max(widest, textWidth(m_grid.text(row, column)));
        // A column whose longest text is "abc" gets 3 × 120 + 120 = 480 twips; one without text,
        // or a grid without rows, gets 120.
        setSizeAt(m_widths, column, widest + kAutoSizeMargin, DefaultColumnWidth);
    }
}

} // namespace rzt
