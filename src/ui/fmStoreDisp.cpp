/*
 * Builds the store selection dialog as a table view over the selection's list, seen through a
 * proxy that decorates zone rows and a delegate that frames the current row. Marks, folding and
 * the current cell all live in dialogs::StoreSelection. The dialog passes clicks, Space, the check
 * box and the buttons to it and then repaints. The model's signals bring the view back into line:
 * a layout notice reapplies hidden rows and column widths, and a data change rereads the current
 * cell and the marks. The flags m_syncingCurrent and m_resetting keep the two current cells from
 * echoing each other and from being wiped by a reset.
 */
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
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace rzt::ui {

namespace {

// The list as the dialog shows it: a zone row shows its fold state before
// the zone number and its count of marked stores (marked/all) in the store
// column; every other cell as the list holds it.
class StoreListView : public QIdentityProxyModel
{
public:
    // Neither argument is owned: the selection and the model belong to the dialog, which deletes
    // this proxy before the model.
    StoreListView(const dialogs::StoreSelection &selection, GridTableModel *source,
                  QObject *parent)
        : QIdentityProxyModel(parent)
        , m_selection(selection)
        , m_source(source)
    {
        setSourceModel(source);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const Grid &list = m_selection.list();
        // View rows are turned into list rows through gridRow, because the model's row numbers
        // need not match the list's.
        const int row = m_source->gridRow(index.row());
        // Title rows, rows past the list's end and store rows keep the source text; only zone rows
        // are rewritten.
        if (row < list.fixedRowCount() || row >= list.rowCount() || !m_selection.isZoneRow(row))
            return QIdentityProxyModel::data(index, role);
        switch (index.column()) {
        case dialogs::StoreSelection::ZoneColumn:
            // A folded zone whose cell holds "01" reads "▸ 01", and an open one reads "▾ 01".
            return (list.isFolded(row) ? QStringLiteral("▸ ") : QStringLiteral("▾ "))
                + list.text(row, index.column());
        case dialogs::StoreSelection::StoreColumn: {
            const dialogs::StoreSelection::ZoneCount count = m_selection.zoneCount(row);
            // For a zone of 12 stores with 3 marked, the store column reads "3/12".
            return QStringLiteral("%1/%2").arg(count.marked).arg(count.stores);
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    const dialogs::StoreSelection &m_selection;
    GridTableModel *m_source;
};

// Draws a frame around the view's current row, over the marks' colours.
class CurrentRowFrame : public QStyledItemDelegate
{
public:
    explicit CurrentRowFrame(QAbstractItemView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base paint draws the cell with its model colours first, so the frame below lands on
        // top of them.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus; // the frame takes its place
        QStyledItemDelegate::paint(painter, plain, index);
        const QModelIndex current = m_view->currentIndex();
        // Every cell of the current row draws its share of the frame, so the pieces join into one
        // outline around the whole row.
        if (!current.isValid() || current.row() != index.row())
            return;
        // Saved and restored so the 2-pixel pen does not carry over into the view's later
        // painting.
        painter->save();
        QPen pen(option.palette.color(QPalette::Highlight), 2);
        painter->setPen(pen);
        // Inset by one pixel so the 2-pixel lines fall inside the cell's rectangle.
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Only the first column draws the left edge and only the last column draws the right edge;
        // the other cells draw just the top and bottom.
        if (index.column() == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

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
    // No selection highlight: the list's colours show the marks, and the delegate's frame shows
    // the current row.
    m_fgList->setSelectionMode(QAbstractItemView::NoSelection);
    m_fgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of moving between cells, which keeps the tab order set below.
    m_fgList->setTabKeyNavigation(false);
    m_fgList->setWordWrap(false);
    m_fgList->verticalHeader()->hide();
    m_fgList->verticalHeader()->setDefaultSectionSize(pixels(GridSizes::DefaultRowHeight));
    m_fgList->horizontalHeader()->setStretchLastSection(true);
    m_fgList->horizontalHeader()->setHighlightSections(false);

    m_chkSelectStoreAll = new QCheckBox(QStringLiteral("選擇所有的分店"), this);
    m_chkSelectStoreAll->setObjectName(QStringLiteral("chkSelectStoreAll"));
    m_chkSelectStoreAll->setTristate(false);
    m_cmdOK = new QPushButton(QStringLiteral("確定"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter confirms through 確定 wherever the focus is.
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, focus on 取消 does not make it the default button, so Enter still means
    // 確定.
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
    resize(420, 460);

    // The load step: the list's columns and titles.
    m_selection.load();

    // Created only after load, so the model sees the list's columns and titles from the start.
    m_model = new GridTableModel(m_selection.list(), GridTableModel::TitleRows::AsHeader, this);
    m_shown = new StoreListView(m_selection, m_model, this);
    m_fgList->setModel(m_shown);
    m_fgList->setItemDelegate(new CurrentRowFrame(m_fgList));
    // Watched for Space; see eventFilter.
    m_fgList->installEventFilter(this);
    // Folded stores are hidden rows of the view; a reset also drops the
    // view's current cell, which the selection keeps.
    connect(m_model, &GridTableModel::layoutNoticed, this, [this] {
        showGridLayout();
        showCurrentRow();
        showMarks();
    });
    // A click handled without the view (the selection's own calls) moves
    // the current cell too.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        showCurrentRow();
        showMarks();
    });
    // Between these two signals takeCurrentFromView ignores the view, because the view drops its
    // current cell during a reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_resetting = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_resetting = false; });
    // Widths and hidden rows are applied once now, without waiting for the first layout notice.
    showGridLayout();

    connect(m_fgList, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The list gets the list row that gridRow maps to and the view's column unchanged.
        skip([&] { m_selection.listClicked(m_model->gridRow(index.row()), index.column()); });
    });
    connect(m_fgList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index passes -1, which clears the selection's current row.
                takeCurrentFromView(current.isValid() ? current.row() : -1, current.column());
                // The frame leaves the old row and goes round the new one.
                m_fgList->viewport()->update();
            });
    connect(m_chkSelectStoreAll, &QCheckBox::clicked, this,
            [this](bool checked) {
                // showMarks then rereads allMarked, so the box shows the selection's state rather
                // than just the click.
                m_selection.selectAllClicked(checked);
                showMarks();
            });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // 取消 goes through the reject override, so the selection hears the cancel as Esc and the close
    // box make it do.
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

fmStoreDisp::~fmStoreDisp()
{
    // The list outlives neither the view nor the model that read it.
    delete m_fgList;
    // Members are destroyed before the QDialog base deletes its children, so without these deletes
    // the view and models would outlive m_selection's list. Each reader goes before what it reads:
    // view, then proxy, then model.
    delete m_shown;
    delete m_model;
}

bool fmStoreDisp::SelectStoreToGrid(Grid &grid)
{
    // The selection decides when the dialog opens; the callback hands it SelectStore's answer.
    return m_selection.selectStoreToGrid(grid, [&] { return SelectStore(grid); });
}

bool fmStoreDisp::SelectStore(const Grid &chosen)
{
    // Each opening gives focus to the check box and reapplies rows, widths and marks for the list
    // as it stands; exec then blocks until the dialog is hidden.
    return m_selection.selectStore(chosen, [this] {
        m_chkSelectStoreAll->setFocus();
        showGridLayout();
        showMarks();
        // exec's own result is not used; the answer comes from the selection, which okClicked and
        // cancelClicked inform.
        exec();
    });
}

void fmStoreDisp::StoreDisp()
{
    m_selection.StoreDisp();
}

void fmStoreDisp::reject()
{
    // The selection hears the cancel before the dialog hides and exec returns in SelectStore.
    skip([&] { m_selection.cancelClicked(); });
    QDialog::reject();
}

void fmStoreDisp::cmdOK_Click()
{
    skip([&] { m_selection.okClicked(); });
    accept();
}

void fmStoreDisp::showMarks()
{
    // The zone rows' counts change with their stores' marks.
    m_chkSelectStoreAll->setChecked(m_selection.allMarked());
    m_fgList->viewport()->update();
}

bool fmStoreDisp::eventFilter(QObject *watched, QEvent *event)
{
    // Space on the list acts on the current row as a click does.
    if (watched == m_fgList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        skip([&] { m_selection.listClicked(); });
        // Consumed, so the view's own Space handling does not run as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void fmStoreDisp::showGridLayout()
{
    const Grid &list = m_selection.list();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int gridRow = m_model->gridRow(row);
        // Rows with no counterpart in the list stay shown; the list's hidden rows are the folded
        // zones' stores.
        m_fgList->setRowHidden(row, gridRow < list.rowCount() && list.isRowHidden(gridRow));
    }
    for (int column = 0; column < m_model->columnCount() && column < list.columnCount(); ++column)
        m_fgList->setColumnWidth(column, pixels(m_selection.sizes().columnWidth(column)) + 16);
}

void fmStoreDisp::showCurrentRow()
{
    // setCurrentIndex below emits currentChanged, and this flag makes takeCurrentFromView ignore
    // that echo.
    if (m_syncingCurrent)
        return;
    const QScopedValueRollback guard(m_syncingCurrent, true);
    const GridCursor &current = m_selection.current();
    const int row = m_model->modelRow(current.row());
    // No current row, or a list row with no model row (modelRow gives a negative number), clears
    // the view's current cell.
    if (current.row() < 0 || row < 0 || row >= m_model->rowCount()) {
        m_fgList->selectionModel()->clearCurrentIndex();
        return;
    }
    // Clamped into the model's columns; the max keeps the bounds ordered for std::clamp when there
    // are no columns.
    const int column = std::clamp(current.column(), 0, std::max(m_model->columnCount() - 1, 0));
    // NoUpdate moves only the current cell and selects nothing.
    m_fgList->selectionModel()->setCurrentIndex(m_shown->index(row, column),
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
        // A negative view column is sent as column 0.
        m_selection.setCurrentCell(m_model->gridRow(viewRow), std::max(viewColumn, 0));
    });
}

} // namespace rzt::ui
