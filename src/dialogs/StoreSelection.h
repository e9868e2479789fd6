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
// the user's actions on to the handlers below.
//
// The list has three columns under the fixed title row "區域別|店代號|店名"
// (zone, store id, store name). Each zone is one outline node row (tag "X":
// the zone number, then empty cells), followed by one row per store of the
// zone (tag "I": the zone number, the store id and its name). A marked
// store row is painted light cyan; zone rows are never marked.
//
// An opening starts from the stores already chosen, marked; "確定" (or
// Enter) confirms the marks as they stand, whatever row is current;
// "&X取消", Esc and the close box leave the chosen stores as they were.
//
//     StoreSelection selection(session.settings());
//     selection.load();
//     bool chosen = selection.selectStoreToGrid(fgStore, [&] {
//         return selection.selectStore(fgStore, [&] { dialog.exec(); });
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
    // The list's columns.
    enum Column { ZoneColumn, StoreColumn, NameColumn };

    // The list is read through the head-office connection gCnn of settings,
    // which must outlive the selection.
    explicit StoreSelection(const GlobalSettings &settings)
        : m_settings(settings)
    { }
    Q_DISABLE_COPY_MOVE(StoreSelection)

    rzt::Grid &list() { return m_list; }
    const rzt::Grid &list() const { return m_list; }

    // The list's current cell, which the clicks act on. The window keeps it
    // in step with its view. Outside the list throws Failure
    // (SubscriptOutOfRange); -1 is no row.
    const rzt::GridCursor &current() const { return m_current; }
    void setCurrentCell(int row, int column);
    void setCurrentRow(int row);
    // The list's column widths, sized to the texts by load() and StoreDisp().
    const rzt::GridSizes &sizes() const { return m_sizes; }

    // The load step, run once when the dialog is created: the list's
    // columns and their titles.
    void load();

    // Prepares an opening in the given mode: nothing is confirmed yet.
    void open(const QString &mode);
    // Refills the list from the head-office database (gCnn): every zone but
    // "XXX" in ascending order, each followed by its stores in list order,
    // then by id, with their names where the store table has them. No row
    // is current afterwards; the zones are unfolded; nothing is marked.
    void StoreDisp();
    // Marks the stores whose ids chosen holds below its title rows (column
    // 0), as the main window's store list holds them. Ids the list does not
    // hold are passed over.
    void markChosen(const rzt::Grid &chosen);

    // A click on the list: acts on the current row. A zone row folds or
    // unfolds its stores; a store row toggles its mark.
    void listClicked();
    // A click on a cell: the cell becomes current (outside the list that
    // throws), then the click acts as above.
    void listClicked(int row, int column);
    // The check box "選擇所有的分店" was clicked and is now checked or not:
    // every store is marked, or none.
    void selectAllClicked(bool checked);
    // "確定" or Enter: the marks are confirmed and the dialog is hidden.
    void okClicked();
    // "&X取消", Esc, or the close box: nothing is confirmed.
    void cancelClicked();

    // After the dialog was hidden: true when it was closed by "確定".
    bool confirmed() const { return m_confirmed; }

    // What the check box shows: the list holds stores and every one of
    // them is marked.
    bool allMarked() const;
    // A zone row's marked stores and all its stores.
    struct ZoneCount
    {
        int marked = 0;
        int stores = 0;
    };
    ZoneCount zoneCount(int zoneRow) const;
    bool isZoneRow(int row) const;
    bool isStoreRow(int row) const;

    // The whole opening as the main window's button runs it: showDialog
    // (which opens the dialog and answers whether a selection was
    // confirmed) runs; on confirmation fgStore is cut back to its title
    // rows and every marked store id is appended, in the list's order.
    // Without a confirmation fgStore stays as it was. Answers whether a
    // selection was confirmed and copied. A failure is shown and logged
    // under "SelectStoreToGrid" and answers false.
    bool selectStoreToGrid(rzt::Grid &fgStore, const std::function<bool()> &showDialog);
    // One opening of the dialog in the mode "SelectStore": prepares the
    // opening, refills the list, marks the stores chosen holds (none in the
    // first form), runs showModal (which returns once the dialog is hidden)
    // and answers confirmed(). A failure is shown and logged under
    // "SelectStore" and answers false.
    bool selectStore(const std::function<void()> &showModal);
    bool selectStore(const rzt::Grid &chosen, const std::function<void()> &showModal);

    const QString &mode() const { return m_mode; }

private:
    void setMarked(int row, bool marked);

    const GlobalSettings &m_settings;
    rzt::Grid m_list;
    rzt::GridSizes m_sizes {m_list};
    rzt::GridCursor m_current;
    QString m_mode;
    bool m_confirmed = false;
};

} // namespace rzt::dialogs
