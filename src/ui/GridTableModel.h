#pragma once

#include "shell/Grid.h"

#include <QAbstractTableModel>

namespace rzt::ui {

// Shows a Grid in a view: one model column per grid column, cells with their
// texts, column alignments and backgrounds, outline nodes in bold. The model
// follows the grid's change notices; the grid must outlive the model, and
// the model is the grid's only change handler while it lives. Every read is
// bounded by the counts the model last announced, so a view asking between a
// change and its notice never addresses a cell that is gone.
//
// The grid's fixed (title) rows are shown one of two ways:
// - TitleRows::AsRows: as model rows like the others, painted in the button
//   colour and not selectable;
// - TitleRows::AsHeader: row 0 gives the horizontal header; the model's rows
//   are the grid's rows below the fixed ones (gridRow(), modelRow()).
//
// A view that sizes its columns and rows from the grid, or hides the rows a
// folded outline node hides, does so on layoutNoticed().
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class TitleRows { AsRows, AsHeader };

    explicit GridTableModel(Grid &grid, QObject *parent = nullptr);
    GridTableModel(Grid &grid, TitleRows titleRows, QObject *parent = nullptr);
    ~GridTableModel() override;

    Grid &grid() const { return m_grid; }

    // Model row to grid row and back; -1 and beyond stay out of range.
    int gridRow(int modelRow) const { return modelRow + m_offset; }
    int modelRow(int gridRow) const { return gridRow - m_offset; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // After a reset and after a change of the grid's layout (widths,
    // heights, alignments, folding).
    void layoutNoticed();

private:
    void gridChanged(const GridChange &change);
    void cellsChanged(const GridChange &change);
    void reset();
    void takeCounts();
    bool isReadable(const QModelIndex &index) const;
    Qt::Alignment alignment(int column) const;

    Grid &m_grid;
    const TitleRows m_titleRows;
    // The counts the view knows; the grid has already changed when its
    // notice arrives. m_offset is the number of title rows the header shows.
    int m_rows = 0;
    int m_columns = 0;
    int m_offset = 0;
};

} // namespace rzt::ui
