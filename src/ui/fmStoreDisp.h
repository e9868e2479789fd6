#pragma once

#include "dialogs/StoreSelection.h"

#include <QDialog>

class QAbstractItemModel;
class QCheckBox;
class QPushButton;
class QTableView;

namespace rzt {
class Grid;
} // namespace rzt

namespace rzt::ui {

class GridTableModel;

// The store selection dialog: the chain's stores grouped by zone, of which
// the user marks any number (or all at once with "選擇所有的分店"); on "確定"
// or Enter the marked store ids are copied into the main window's store
// list. It opens with the stores of that list marked; "&X取消", Esc and the
// close box leave the list as it was.
//
// Each store shows its name beside its id; each zone row its fold state
// (▾ open, ▸ folded) and how many of its stores are marked. A click or Space
// on a zone row folds or unfolds it, on a store row marks or unmarks it; the
// current row is framed. The check box is ticked exactly when every store
// is marked.
//
// The main window creates it on first use and keeps it: closing only hides
// it, and every opening rebuilds the list from the database.
//
//     if (!storeDialog)
//         storeDialog = new fmStoreDisp(session.settings(), this);
//     storeDialog->SelectStoreToGrid(fgStore);
class fmStoreDisp : public QDialog
{
    Q_OBJECT

public:
    // The store list is read through the head-office connection of settings.
    explicit fmStoreDisp(const GlobalSettings &settings, QWidget *parent = nullptr);
    ~fmStoreDisp() override;

    // Cuts grid back to its title rows, opens the dialog modally and, when
    // the user confirmed a selection, appends one row per marked store id
    // (column 0), zone by zone in the list's order. Answers whether a
    // selection was confirmed.
    bool SelectStoreToGrid(rzt::Grid &grid);
    // Opens the dialog modally in the mode "SelectStore", with the stores
    // chosen holds marked, and waits until it is hidden. Answers whether it
    // was closed with a confirmed selection.
    bool SelectStore(const rzt::Grid &chosen);
    // Refills the store list from the head-office database.
    void StoreDisp();

    // The dialog's logic and controls, for the main window's tests and
    // tests of the dialog.
    rzt::dialogs::StoreSelection &selection() { return m_selection; }
    QTableView *fgList() const { return m_fgList; }
    QCheckBox *chkSelectStoreAll() const { return m_chkSelectStoreAll; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

public Q_SLOTS:
    // "&X取消", Esc and the close box: hidden without a selection.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdOK_Click();
    void showMarks();
    void showGridLayout();
    void showCurrentRow();
    void takeCurrentFromView(int viewRow, int viewColumn);

    rzt::dialogs::StoreSelection m_selection;
    GridTableModel *m_model = nullptr;
    QAbstractItemModel *m_shown = nullptr;
    QTableView *m_fgList = nullptr;
    QCheckBox *m_chkSelectStoreAll = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_syncingCurrent = false;
    bool m_resetting = false;
};

} // namespace rzt::ui
