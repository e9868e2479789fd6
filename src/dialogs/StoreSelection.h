#pragma once

#include "shell/Grid.h"
#include "shell/GridCursor.h"
#include "shell/GridSizes.h"

#include <QString>

#include <functional>

namespace rzt {
struct GlobalSettings;
}

namespace rzt::dialogs {

// What the store selection dialog does, without its widgets: the store
// list, the marks the user sets on it, and the rules of the check box and
// the two buttons. The dialog window (fmStoreDisp) shows list() and passes
// the user's actions on to the handlers below; it hides itself when they
// say so.
//
// The list has two columns under the fixed title row "區域別|店代號" (zone,
// store id). Each zone is one outline node row (tag "X": the zone number,
// then an empty cell), followed by one row per store of the zone (tag "I":
// the zone number, then the store id). A marked store row is painted
// light cyan; zone rows are never marked.
//
//     StoreSelection selection(session.settings());
//     selection.load();
//     bool chosen = selection.selectStoreToGrid(fgStore, [&] {
//         return selection.selectStore([&] { dialog.exec(); });
//     });
class StoreSelection
{
public:
    // Row tags of the list.
    static inline const QString ZoneTag = QStringLiteral("X");
    static inline const QString StoreTag = QStringLiteral("I");
    // The background of a marked store row: red 128, green 255, blue 255.
    static constexpr int MarkColour = 0xFFFF80;
    // The mode the program always opens the dialog in.
    static inline const QString SelectStoreMode = QStringLiteral("SelectStore");

    // The list is read through the head-office connection gCnn of settings,
    // which must outlive the selection.
    explicit StoreSelection(const GlobalSettings &settings)
        : m_settings(settings)
    { }
    Q_DISABLE_COPY_MOVE(StoreSelection)

    rzt::Grid &list() { return m_list; }
    const rzt::Grid &list() const { return m_list; }

    // The list's current cell, which the clicks and "確定" act on. The
    // window keeps it in step with its view. Outside the list throws
    // Failure (SubscriptOutOfRange); -1 is no row.
    const rzt::GridCursor &current() const { return m_current; }
    void setCurrentCell(int row, int column);
    void setCurrentRow(int row);
    // The list's column widths, sized to the texts by load() and StoreDisp().
    const rzt::GridSizes &sizes() const { return m_sizes; }

    // The load step, run once when the dialog is created: the list's two
    // columns and their titles.
    void load();

    // Prepares an opening in the given mode: the done flag becomes empty and
    // the dialog counts as not cancelled.
    void open(const QString &mode);
    // Refills the list from the head-office database (gCnn): every zone but
    // "XXX" in ascending order, each followed by its stores in list order,
    // then by id. No row is current afterwards; the zones are unfolded.
    void StoreDisp();

    // A click on the list: acts on the current row. A zone row folds or
    // unfolds its stores; a store row toggles its mark and sets the done
    // flag to "Y".
    void listClicked();
    // A click on a cell: the cell becomes current (outside the list that
    // throws), then the click acts as above.
    void listClicked(int row, int column);
    // The check box "選擇所有的分店" was clicked and is now checked or not.
    void selectAllClicked(bool checked);
    // "確定" was pressed. Answers true when the dialog is to be hidden.
    bool okClicked();
    // "&X取消" was pressed, or the dialog was closed by its close box.
    void cancelClicked();

    // After the dialog was hidden: false when it was cancelled, else true
    // exactly when the done flag is "Y".
    bool confirmed() const;

    // The whole opening as the main window's button runs it: fgStore is cut
    // back to its title rows; then showDialog (which opens the dialog and
    // answers whether a selection was confirmed) runs, and on confirmation
    // every marked store id is appended to fgStore, in the list's order.
    // Answers whether a selection was confirmed and copied. A failure is
    // shown and logged under "SelectStoreToGrid" and answers false.
    bool selectStoreToGrid(rzt::Grid &fgStore, const std::function<bool()> &showDialog);
    // One opening of the dialog in the mode "SelectStore": prepares the
    // opening, refills the list, runs showModal (which returns once the
    // dialog is hidden) and answers confirmed(). A failure is shown and
    // logged under "SelectStore" and answers false.
    bool selectStore(const std::function<void()> &showModal);

    const QString &mode() const { return m_mode; }
    // "", "Y" or "N".
    const QString &doneFlag() const { return m_doneFlag; }
    bool selectAllChecked() const { return m_selectAll; }

private:
    bool isZoneRow(int row) const;
    bool isStoreRow(int row) const;
    void setMarked(int row, bool marked);

    const GlobalSettings &m_settings;
    rzt::Grid m_list;
    rzt::GridSizes m_sizes {m_list};
    rzt::GridCursor m_current;
    QString m_mode;
    QString m_doneFlag;
    bool m_selectAll = false;
    bool m_cancelled = false;
};

} // namespace rzt::dialogs
