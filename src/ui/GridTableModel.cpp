#include "ui/GridTableModel.h"

#include "output/Colour.h"

#include <QBrush>
#include <QColor>
#include <QPalette>

namespace rzt::ui {

GridTableModel::GridTableModel(Grid &grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_rows(grid.rowCount())
    , m_columns(grid.columnCount())
{
    m_grid.setChangeHandler([this](const GridChange &change) { gridChanged(change); });
}

GridTableModel::~GridTableModel()
{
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
    if (!index.isValid() || index.row() >= m_grid.rowCount()
        || index.column() >= m_grid.columnCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.text(row, column);
    case Qt::TextAlignmentRole: {
        const Qt::Alignment alignment = m_grid.columnAlignment(column);
        if (alignment == Qt::Alignment())
            return {};
        return QVariant::fromValue(alignment | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (const auto colour = m_grid.cellBackground(row, column))
            return QBrush(QColor(output::rgbOfColour(*colour)));
        if (row < m_grid.fixedRowCount())
            return QPalette().brush(QPalette::Button);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() < m_grid.fixedRowCount())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridTableModel::gridChanged(const GridChange &change)
{
    if (change.kind == GridChange::Kind::CellsChanged && m_rows == m_grid.rowCount()
        && m_columns == m_grid.columnCount()) {
        const int lastRow = std::min(change.lastRow, m_rows - 1);
        const int lastColumn = std::min(change.lastColumn, m_columns - 1);
        if (change.firstRow >= 0 && change.firstColumn >= 0 && lastRow >= change.firstRow
            && lastColumn >= change.firstColumn)
            Q_EMIT dataChanged(index(change.firstRow, change.firstColumn),
                               index(lastRow, lastColumn));
        return;
    }
    if (change.kind == GridChange::Kind::CurrentChanged)
        return;
    // Rows and columns come and go after the fact: the view reads the whole
    // grid again.
    beginResetModel();
    m_rows = m_grid.rowCount();
    m_columns = m_grid.columnCount();
    endResetModel();
}

} // namespace rzt::ui
