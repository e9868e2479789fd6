#include "ui/fmStoreDisp.h"

#include "ui/Twips.h"

#include "output/Colour.h"
#include "output/FontFaces.h"
#include "shell/FailureRule.h"
#include "shell/Grid.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace rzt::ui {

// Shows a Grid's rows below its title rows; the title row gives the column
// headers. The grid tells the dialog what changed, and the dialog passes it
// on here. Every read is bounded by the counts the model last announced, so
// a view asking between a change and its notice never addresses a cell that
// is gone.
class fmStoreDisp::ListModel : public QAbstractTableModel
{
public:
    ListModel(const Grid &grid, QObject *parent)
        : QAbstractTableModel(parent)
        , m_grid(grid)
    {
        takeCounts();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    int gridRow(int viewRow) const { return viewRow + m_fixedRows; }
    int viewRow(int gridRow) const { return gridRow - m_fixedRows; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!isReadable(index))
            return {};
        const int row = gridRow(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return m_grid.text(row, index.column());
        case Qt::BackgroundRole:
            if (const std::optional<int> colour = m_grid.cellBackground(row, index.column()))
                return QBrush(QColor(output::rgbOfColour(*colour)));
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(index.column()));
        case Qt::FontRole:
            // Zone rows stand out from the stores folded under them.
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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns
            || section >= m_grid.columnCount() || m_fixedRows < 1 || m_grid.rowCount() < 1)
            return {};
        if (role == Qt::DisplayRole)
            return m_grid.text(0, section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment(section));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void reset()
    {
        beginResetModel();
        takeCounts();
        endResetModel();
    }

    void cellsChanged(const GridChange &change)
    {
        if (m_rows == 0 || m_columns == 0) {
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(m_columns - 1, 0));
            return;
        }
        const int firstRow = change.firstRow < 0 ? 0 : change.firstRow;
        const int lastRow = change.lastRow < 0 ? m_grid.rowCount() - 1 : change.lastRow;
        const int firstColumn = std::clamp(change.firstColumn, 0, m_columns - 1);
        const int lastColumn = change.lastColumn < 0
            ? m_columns - 1
            : std::clamp(change.lastColumn, 0, m_columns - 1);
        if (firstRow < m_fixedRows)
            Q_EMIT headerDataChanged(Qt::Horizontal, firstColumn, lastColumn);
        const int top = std::clamp(viewRow(firstRow), 0, m_rows - 1);
        const int bottom = std::clamp(viewRow(lastRow), 0, m_rows - 1);
        if (viewRow(lastRow) >= 0)
            Q_EMIT dataChanged(index(top, firstColumn), index(bottom, lastColumn));
    }

    // Folding, widths and alignments; a change of the title rows moves every
    // row, so that is a reset.
    void layoutChanged()
    {
        if (m_grid.fixedRowCount() != m_fixedRows) {
            reset();
            return;
        }
        if (m_rows > 0 && m_columns > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
        if (m_columns > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    }

private:
    bool isReadable(const QModelIndex &index) const
    {
        return index.isValid() && index.row() < m_rows && index.column() < m_columns
            && gridRow(index.row()) < m_grid.rowCount() && index.column() < m_grid.columnCount();
    }

    Qt::Alignment alignment(int column) const
    {
        const Qt::Alignment horizontal = m_grid.columnAlignment(column);
        return (horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    void takeCounts()
    {
        m_fixedRows = std::min(m_grid.fixedRowCount(), m_grid.rowCount());
        m_rows = m_grid.rowCount() - m_fixedRows;
        m_columns = m_grid.columnCount();
    }

    const Grid &m_grid;
    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 0;
};

fmStoreDisp::fmStoreDisp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStoreDisp"));
    setWindowTitle(QStringLiteral("選擇分店"));
    setModal(true);
    setFont(QFont(output::mapFontFace(QStringLiteral("新細明體")), 10));

    m_fgList = new QTableView(this);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setSelectionMode(QAbstractItemView::NoSelection);
    m_fgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgList->setTabKeyNavigation(false);
    m_fgList->setWordWrap(false);
    m_fgList->verticalHeader()->hide();
    m_fgList->verticalHeader()->setDefaultSectionSize(pixels(Grid::DefaultRowHeight));
    m_fgList->horizontalHeader()->setStretchLastSection(true);
    m_fgList->horizontalHeader()->setHighlightSections(false);

    m_chkSelectStoreAll = new QCheckBox(QStringLiteral("選擇所有的分店"), this);
    m_chkSelectStoreAll->setObjectName(QStringLiteral("chkSelectStoreAll"));
    m_cmdOK = new QPushButton(QStringLiteral("確定"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fgList, 1);
    layout->addWidget(m_chkSelectStoreAll);
    layout->addLayout(buttons);
    setTabOrder(m_chkSelectStoreAll, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
    setTabOrder(m_cmdCancel, m_fgList);
    resize(300, 420);

    // The load step: the list's columns and titles.
    m_selection.load();

    Grid &list = m_selection.list();
    m_model = new ListModel(list, this);
    m_fgList->setModel(m_model);
    list.setChangeHandler([this](const GridChange &change) { gridChanged(change); });
    showGridLayout();

    connect(m_fgList, &QTableView::clicked, this, [this](const QModelIndex &index) {
        skip([&] { m_selection.list().fireClick(m_model->gridRow(index.row()), index.column()); });
    });
    connect(m_fgList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                takeCurrentFromView(current.isValid() ? current.row() : -1, current.column());
            });
    connect(m_chkSelectStoreAll, &QCheckBox::clicked, this,
            [this](bool checked) { m_selection.selectAllClicked(checked); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

fmStoreDisp::~fmStoreDisp()
{
    // The list outlives neither the view nor the model that read it.
    m_selection.list().setChangeHandler({});
    delete m_fgList;
    delete m_model;
}

bool fmStoreDisp::SelectStoreToGrid(Grid &grid)
{
    return m_selection.selectStoreToGrid(grid, [this] { return SelectStore(); });
}

bool fmStoreDisp::SelectStore()
{
    return m_selection.selectStore([this] {
        m_chkSelectStoreAll->setFocus();
        exec();
    });
}

void fmStoreDisp::StoreDisp()
{
    m_selection.StoreDisp();
}

void fmStoreDisp::reject()
{
    skip([&] { m_selection.cancelClicked(); });
    QDialog::reject();
}

void fmStoreDisp::cmdOK_Click()
{
    if (m_selection.okClicked())
        accept();
}

void fmStoreDisp::gridChanged(const GridChange &change)
{
    switch (change.kind) {
    case GridChange::Kind::CellsChanged:
        m_model->cellsChanged(change);
        break;
    case GridChange::Kind::CurrentChanged:
        showCurrentRow();
        break;
    case GridChange::Kind::LayoutChanged:
        m_model->layoutChanged();
        showGridLayout();
        break;
    default:
        resetView();
        break;
    }
}

void fmStoreDisp::resetView()
{
    {
        // The view drops its current cell on a reset; the grid keeps its own.
        const QScopedValueRollback guard(m_syncingCurrent, true);
        m_model->reset();
    }
    showGridLayout();
    showCurrentRow();
}

void fmStoreDisp::showGridLayout()
{
    const Grid &list = m_selection.list();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int gridRow = m_model->gridRow(row);
        m_fgList->setRowHidden(row, gridRow < list.rowCount() && list.isRowHidden(gridRow));
    }
    for (int column = 0; column < m_model->columnCount() && column < list.columnCount(); ++column)
        m_fgList->setColumnWidth(column, pixels(list.columnWidth(column)));
}

void fmStoreDisp::showCurrentRow()
{
    if (m_syncingCurrent)
        return;
    const QScopedValueRollback guard(m_syncingCurrent, true);
    const Grid &list = m_selection.list();
    const int row = m_model->viewRow(list.currentRow());
    if (list.currentRow() < 0 || row < 0 || row >= m_model->rowCount()) {
        m_fgList->selectionModel()->clearCurrentIndex();
        return;
    }
    const int column = std::clamp(list.currentColumn(), 0, std::max(m_model->columnCount() - 1, 0));
    m_fgList->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                                QItemSelectionModel::NoUpdate);
}

void fmStoreDisp::takeCurrentFromView(int viewRow, int viewColumn)
{
    if (m_syncingCurrent)
        return;
    const QScopedValueRollback guard(m_syncingCurrent, true);
    skip([&] {
        Grid &list = m_selection.list();
        if (viewRow < 0) {
            list.setCurrentRow(-1);
            return;
        }
        list.setCurrentCell(m_model->gridRow(viewRow), std::max(viewColumn, 0));
    });
}

} // namespace rzt::ui
