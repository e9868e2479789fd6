#pragma once

#include "shell/GridTexts.h"

#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rzt {

// What changed in a Grid, as told to the view that shows it. A notice is sent
// after the change is made; a model that must announce rows before they
// exist keeps its own row and column counts and updates them between its
// begin and end calls.
struct GridChange
{
    enum class Kind {
        RowsInserted, // rows firstRow..lastRow are new
        RowsRemoved, // rows firstRow..lastRow (old numbers) are gone
        ColumnsInserted, // columns firstColumn..lastColumn are new
        ColumnsRemoved, // columns firstColumn..lastColumn (old numbers) are gone
        CellsChanged, // text, colour, tag or selected mark of the rectangle
        LayoutChanged, // fixed rows, alignments, folding
        Reset, // anything may have changed: read the whole grid again
    };

    Kind kind = Kind::Reset;
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = -1;
    int lastColumn = -1;
};

// A rectangle of text cells, rows and columns counted from 0: the program's
// tables, both those on screen and the hidden work tables. It holds data
// only: a window shows it through a Qt model that listens to its change
// notices, whoever shows it keeps the current cell (GridCursor) and the
// column widths and row heights (GridSizes), and output/CsvExport.h writes
// it to a file. The texts are kept compactly (GridTexts), so that the export
// grid of a long list stays small; text() makes each one a QString when
// asked.
//
// The first rows may be fixed (title) rows. The count of fixed rows never
// exceeds the row count: cutting the rows below it lowers it, and rows added
// later are ordinary rows. A new grid has one fixed row.
//
// Every row carries a tag text and a selected mark; every cell a background
// colour. A row can be an outline node: while it is folded, the rows after
// it up to the next node of the same or a higher level (a lower or equal
// level number) are hidden.
//
// Addressing a row or column outside the grid throws Failure with
// FailureCode::SubscriptOutOfRange; a negative count or level throws with
// FailureCode::InvalidCall.
class Grid
{
public:
    // One fixed row and one column: an empty title row.
    Grid();
    Grid(int rows, int columns, int fixedRows = 1);
    ~Grid();

    Q_DISABLE_COPY_MOVE(Grid)

    // --- Shape -------------------------------------------------------------

    int rowCount() const { return m_texts.rowCount(); }
    // Added rows are empty; cut rows are dropped from the end. Cutting to the
    // fixed row count keeps only the title rows; 0 removes them too.
    void setRowCount(int rows);

    int columnCount() const { return m_texts.columnCount(); }
    // Cells keep their text as long as their column still exists.
    void setColumnCount(int columns);

    int fixedRowCount() const { return m_fixedRows; }
    // Adds rows when the grid has fewer than that.
    void setFixedRowCount(int rows);

    // --- Cells -------------------------------------------------------------

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // Separators used to take a line apart into cells. By default "|" and
    // ";", the pair most of the program's table texts use. Neither may be
    // empty.
    QString columnSeparator() const { return m_columnSeparator; }
    QString rowSeparator() const { return m_rowSeparator; }
    void setSeparators(const QString &columnSeparator, const QString &rowSeparator);

    // Adds one row made of line split at the column separator: the first
    // piece goes to column 0, the next to column 1 and so on. Pieces beyond
    // the column count are dropped; missing ones leave their cells empty, so
    // an empty line adds an empty row. The row separator gets no special
    // treatment here: a caller that ends its lines with one strips it first.
    void appendRow(const QString &line);
    // The same, the new row taking the number row (0 to rowCount()); the rows
    // from there on move down by one. The fixed row count is not changed.
    void insertRow(int row, const QString &line);

    // The first row from fromRow on whose cell in column equals text
    // exactly, or -1 when there is none. fromRow may be rowCount(), which
    // finds nothing.
    int findRow(const QString &text, int column, int fromRow = 0) const;

    // --- Column titles ----------------------------------------------------------

    // Lays the columns out from titles such as "^週日|^週一|店代號": one
    // column per "|"-separated item, so the column count becomes the item
    // count. An item may begin with an alignment mark, "<" left, "^" centred
    // or ">" right, which is taken off the title and kept as the column's
    // alignment; without one the column gets the view's default (no flags).
    // With a fixed row the titles are written into row 0.
    void setColumnTitles(const QString &titles);
    Qt::Alignment columnAlignment(int column) const;

    // --- Row marks and colours ---------------------------------------------

    QString rowTag(int row) const;
    void setRowTag(int row, const QString &tag);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);

    // Colours are 0xBBGGRR (red in the lowest byte). No value means the
    // grid's normal background.
    std::optional<int> cellBackground(int row, int column) const;
    // The rectangle between two corners, given in either order.
    void setCellBackground(int row1, int column1, int row2, int column2, std::optional<int> colour);

    // --- Outline -------------------------------------------------------------

    // Level 0 is the top level. A node starts unfolded.
    void setOutlineNode(int row, int level = 0);
    void clearOutlineNode(int row);
    bool isOutlineNode(int row) const;
    int outlineLevel(int row) const; // -1 for a row that is not a node
    // Folding a row that is not a node is an InvalidCall failure.
    void setFolded(int row, bool folded);
    bool isFolded(int row) const;
    bool isRowHidden(int row) const;

    // --- Drawing and notifications ------------------------------------------

    // While updates are off, change notices are held back; turning them on
    // again sends one Reset notice if anything changed meanwhile. Filling a
    // large table this way spares the view a redraw per row.
    bool updatesEnabled() const { return m_updatesEnabled; }
    void setUpdatesEnabled(bool enabled);

    // The one function told of every change; setting one replaces the
    // previous, and an empty function removes it.
    using ChangeHandler = std::function<void(const GridChange &change)>;
    void setChangeHandler(ChangeHandler handler);

    // --- Checks ---------------------------------------------------------------

    // Throw Failure with FailureCode::SubscriptOutOfRange unless the row,
    // column or cell lies in the grid.
    void checkRow(int row) const;
    void checkColumn(int column) const;
    void checkCell(int row, int column) const;

private:
    // What few rows carry: a tag, cell colours.
    struct RowExtras
    {
        QString tag;
        // Empty while every cell has the normal background.
        std::vector<std::optional<int>> backgrounds;
    };

    // A row's marks; its texts are in m_texts.
    struct Row
    {
        std::unique_ptr<RowExtras> extras;
        int outlineLevel = -1;
        bool selected = false;
        bool folded = false;
    };

    struct Column
    {
        Qt::Alignment alignment;
    };

    RowExtras &extras(int row);
    static void checkNotNegative(int value, const char *what);
    void notify(const GridChange &change);
    void notifyRowsChanged(int firstRow, int lastRow);
    void notifyLayoutChanged();
    void updateHiddenRows() const;

    GridTexts m_texts;
    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    int m_fixedRows = 1;
    QString m_columnSeparator;
    QString m_rowSeparator;
    bool m_updatesEnabled = true;
    bool m_changesHeld = false;

    // Which rows a folded node hides, worked out when first asked after an
    // outline change.
    mutable std::vector<bool> m_hidden;
    mutable bool m_hiddenValid = false;

    ChangeHandler m_changeHandler;
};

} // namespace rzt
