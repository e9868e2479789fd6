#pragma once

#include "dialogs/StoreSelection.h"

#include <QDialog>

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
// the marked store ids are copied into the main window's store list.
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
    // Opens the dialog modally in the mode "SelectStore" and waits until it
    // is hidden. Answers whether it was closed with a confirmed selection.
    bool SelectStore();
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

private:
    void cmdOK_Click();
    void showGridLayout();
    void showCurrentRow();
    void takeCurrentFromView(int viewRow, int viewColumn);

    rzt::dialogs::StoreSelection m_selection;
    GridTableModel *m_model = nullptr;
    QTableView *m_fgList = nullptr;
    QCheckBox *m_chkSelectStoreAll = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_syncingCurrent = false;
    bool m_resetting = false;
};

} // namespace rzt::ui
