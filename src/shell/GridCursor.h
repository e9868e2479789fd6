#pragma once

#include "shell/Grid.h"

namespace rzt {

// The current cell of a grid on screen: the cell the user's clicks and keys
// act on, -1 for none. It belongs to whoever shows the grid, beside it, not
// to the grid, which holds cells only; the owner clears it or moves it when
// it cuts or inserts rows above it.
//
//     GridCursor current;
//     current.setCell(list, 3, 1); // throws outside the list
//     if (current.row() >= list.fixedRowCount()) ...
class GridCursor
{
public:
    int row() const { return m_row; }
    int column() const { return m_column; }

    // Makes a cell of grid current. Outside the grid throws Failure with
    // FailureCode::SubscriptOutOfRange and changes nothing.
    void setCell(const Grid &grid, int row, int column)
    {
        grid.checkCell(row, column);
        m_row = row;
        m_column = column;
    }
    // Moves to another row of grid, or to none with -1; the column stays.
    void setRow(const Grid &grid, int row)
    {
        if (row != -1)
            grid.checkRow(row);
        m_row = row;
    }
    void clear()
    {
        m_row = -1;
        m_column = -1;
    }

private:
    int m_row = -1;
    int m_column = -1;
};

} // namespace rzt
