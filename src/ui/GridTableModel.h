#pragma once

#include "shell/Grid.h"

#include <QAbstractTableModel>

namespace rzt::ui {

// Shows a Grid in a view: one model row per grid row, one model column per
// grid column, fixed (title) rows painted in the button colour. The model
// follows the grid's change notices; the grid must outlive the model, and
// the model is the grid's only change handler while it lives.
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridTableModel(Grid &grid, QObject *parent = nullptr);
    ~GridTableModel() override;

    Grid &grid() const { return m_grid; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void gridChanged(const GridChange &change);

    Grid &m_grid;
    // The counts the view knows; the grid has already changed when its
    // notice arrives.
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace rzt::ui
