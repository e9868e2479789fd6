/*
 * Adapts a Grid to Qt's table model. The constructor records the grid's counts and registers
 * gridChanged as the grid's change handler. Each notice then either emits dataChanged or
 * headerDataChanged over the affected range, or resets the model when the counts no longer match
 * what the view was told. m_offset shifts grid rows past the title rows in AsHeader mode, and
 * every read goes through gridRow() and isReadable().
 */
#include "ui/GridTableModel.h"

#include "output/Colour.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace rzt::ui {

GridTableModel::GridTableModel(Grid &grid, QObject *parent)
    : GridTableModel(grid, TitleRows::AsRows, parent)
{ }

GridTableModel::GridTableModel(Grid &grid, TitleRows titleRows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_titleRows(titleRows)
{
    // Counts are taken before the handler is set, so the first notice is compared against them.
    takeCounts();
    m_grid.setChangeHandler([this](const GridChange &change) { gridChanged(change); });
}

GridTableModel::~GridTableModel()
{
    // Clearing the handler keeps the grid from calling into a destroyed model.
    m_grid.setChangeHandler({});
}

int GridTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!isReadable(index))
        return {};
    // For example, in AsHeader with two fixed rows, model row 0 reads grid row 2.
    const int row = gridRow(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.text(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(column));
    case Qt::BackgroundRole:
        if (const std::optional<int> colour = m_grid.cellBackground(row, column))
            return QBrush(QColor(output::rgbOfColour(*colour)));
        if (row < m_grid.fixedRowCount())
            return QPalette().brush(QPalette::Button);
        return {};
    case Qt::FontRole:
        // Outline nodes (the store list's zones) stand out from the rows
        // folded under them.
        if (m_grid.isOutlineNode(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_titleRows == TitleRows::AsRows)
        return QAbstractTableModel::headerData(section, orientation, role);
    // An offset below 1 means the grid has no title row to read, so the header stays empty.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns
        || section >= m_grid.columnCount() || m_offset < 1 || m_grid.rowCount() < 1)
        return {};
    if (role == Qt::DisplayRole)
        return m_grid.text(0, section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(section));
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Title rows shown as model rows are enabled but not selectable.
    if (gridRow(index.row()) < m_grid.fixedRowCount())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridTableModel::gridChanged(const GridChange &change)
{
    switch (change.kind) {
    case GridChange::Kind::CellsChanged:
        cellsChanged(change);
        return;
    case GridChange::Kind::LayoutChanged:
        // A change of the title rows moves every row.
        if (m_titleRows == TitleRows::AsHeader
            && std::min(m_grid.fixedRowCount(), m_grid.rowCount()) != m_offset) {
            reset();
            return;
        }
        // Layout changes keep the counts, so every cell and every header section is announced as
        // changed.
        if (m_rows > 0 && m_columns > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
        if (m_columns > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
        Q_EMIT layoutNoticed();
        return;
    default:
        // Rows and columns come and go after the fact: the view reads the
        // whole grid again.
        reset();
        return;
    }
}

void GridTableModel::cellsChanged(const GridChange &change)
{
    // The view still holds the old counts, so a size change that arrives under a cells notice is
    // met with a reset.
    if (m_rows + m_offset != m_grid.rowCount() || m_columns != m_grid.columnCount()) {
        reset();
        return;
    }
    if (m_columns == 0)
        return;
    // A negative lastColumn means through the last column, and a negative lastRow means through
    // the grid's last row.
    const int firstColumn = std::clamp(change.firstColumn, 0, m_columns - 1);
    const int lastColumn
        = change.lastColumn < 0 ? m_columns - 1 : std::clamp(change.lastColumn, 0, m_columns - 1);
    const int firstRow = std::max(change.firstRow, 0);
    const int lastRow = change.lastRow < 0 ? m_grid.rowCount() - 1 : change.lastRow;
    // Grid rows above m_offset are the ones the header shows.
    if (firstRow < m_offset)
        Q_EMIT headerDataChanged(Qt::Horizontal, firstColumn, lastColumn);
    // For example, with offset 1, a change of grid row 0 alone gives modelRow -1 and emits only
    // the header change; rows 0 to 5 with ten model rows give top 0 and bottom 4.
    if (m_rows == 0 || modelRow(lastRow) < 0)
        return;
    const int top = std::clamp(modelRow(firstRow), 0, m_rows - 1);
    const int bottom = std::clamp(modelRow(lastRow), 0, m_rows - 1);
    Q_EMIT dataChanged(index(top, firstColumn), index(bottom, lastColumn));
}

void GridTableModel::reset()
{
    beginResetModel();
    takeCounts();
    endResetModel();
    Q_EMIT layoutNoticed();
}

void GridTableModel::takeCounts()
{
    // The minimum keeps m_offset within the grid's rows, so m_rows is never negative.
    m_offset = m_titleRows == TitleRows::AsHeader
        ? std::min(m_grid.fixedRowCount(), m_grid.rowCount())
        : 0;
    m_rows = m_grid.rowCount() - m_offset;
    m_columns = m_grid.columnCount();
}

bool GridTableModel::isReadable(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_rows && index.column() < m_columns
        && gridRow(index.row()) < m_grid.rowCount() && index.column() < m_grid.columnCount();
}

// The column's alignment mark, left where it has none, centred vertically.
Qt::Alignment GridTableModel::alignment(int column) const
{
    const Qt::Alignment horizontal = m_grid.columnAlignment(column);
    return (horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace rzt::ui
