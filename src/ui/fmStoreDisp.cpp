#include "ui/fmStoreDisp.h"

#include "ui/GridTableModel.h"
#include "ui/Twips.h"

#include "output/FontFaces.h"
#include "shell/FailureRule.h"
#include "shell/Grid.h"
#include "shell/GridSizes.h"

#include <QCheckBox>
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

fmStoreDisp::fmStoreDisp(const GlobalSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_selection(settings)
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
    m_fgList->verticalHeader()->setDefaultSectionSize(pixels(GridSizes::DefaultRowHeight));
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

    m_model = new GridTableModel(m_selection.list(), GridTableModel::TitleRows::AsHeader, this);
    m_fgList->setModel(m_model);
    // Folded stores are hidden rows of the view; a reset also drops the
    // view's current cell, which the selection keeps.
    connect(m_model, &GridTableModel::layoutNoticed, this, [this] {
        showGridLayout();
        showCurrentRow();
    });
    // A click handled without the view (the selection's own calls) moves
    // the current cell too.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showCurrentRow(); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_resetting = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_resetting = false; });
    showGridLayout();

    connect(m_fgList, &QTableView::clicked, this, [this](const QModelIndex &index) {
        skip([&] { m_selection.listClicked(m_model->gridRow(index.row()), index.column()); });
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
        showGridLayout();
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

void fmStoreDisp::showGridLayout()
{
    const Grid &list = m_selection.list();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int gridRow = m_model->gridRow(row);
        m_fgList->setRowHidden(row, gridRow < list.rowCount() && list.isRowHidden(gridRow));
    }
    for (int column = 0; column < m_model->columnCount() && column < list.columnCount(); ++column)
        m_fgList->setColumnWidth(column, pixels(m_selection.sizes().columnWidth(column)));
}

void fmStoreDisp::showCurrentRow()
{
    if (m_syncingCurrent)
        return;
    const QScopedValueRollback guard(m_syncingCurrent, true);
    const GridCursor &current = m_selection.current();
    const int row = m_model->modelRow(current.row());
    if (current.row() < 0 || row < 0 || row >= m_model->rowCount()) {
        m_fgList->selectionModel()->clearCurrentIndex();
        return;
    }
    const int column = std::clamp(current.column(), 0, std::max(m_model->columnCount() - 1, 0));
    m_fgList->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                                QItemSelectionModel::NoUpdate);
}

void fmStoreDisp::takeCurrentFromView(int viewRow, int viewColumn)
{
    // The view drops its current cell on a reset; the selection keeps its
    // own.
    if (m_syncingCurrent || m_resetting)
        return;
    const QScopedValueRollback guard(m_syncingCurrent, true);
    skip([&] {
        if (viewRow < 0) {
            m_selection.setCurrentRow(-1);
            return;
        }
        m_selection.setCurrentCell(m_model->gridRow(viewRow), std::max(viewColumn, 0));
    });
}

} // namespace rzt::ui
