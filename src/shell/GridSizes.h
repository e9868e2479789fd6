#pragma once

#include <vector>

namespace rzt {

class Grid;

// The column widths and row heights, in twips (1/1440 inch), at which a grid
// is shown: part of its view's layout, kept by whoever shows the grid beside
// it rather than by the grid. A column or row whose size was never set has
// the default size; sizes stay with their column and row numbers when the
// grid changes shape.
//
// Addressing a column or row outside the grid throws Failure with
// FailureCode::SubscriptOutOfRange; a negative size throws with
// FailureCode::InvalidCall.
class GridSizes
{
public:
    // 960 twips is 64 pixels at 96 dots per inch; 285 twips is 19 pixels.
    static constexpr int DefaultColumnWidth = 960;
    static constexpr int DefaultRowHeight = 285;

    // The grid must outlive its sizes.
    explicit GridSizes(const Grid &grid);

    int columnWidth(int column) const;
    void setColumnWidth(int column, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);

    // Sets each column's width from the longest text it holds in any row of
    // the grid, fixed and hidden rows included: 120 twips per character, 240
    // for a wide (East Asian) character, plus 120 twips of margin. Only the
    // longest line of a text with line breaks counts. A column without text
    // gets the margin alone.
    void autoSizeColumns();
    void autoSizeColumns(int firstColumn, int lastColumn);

private:
    const Grid &m_grid;
    // Grown as sizes are set; beyond their end the defaults hold.
    std::vector<int> m_widths;
    std::vector<int> m_heights;
};

} // namespace rzt
