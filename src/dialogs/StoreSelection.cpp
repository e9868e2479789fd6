/*
 * Fills and handles the store selection list. StoreDisp reads the zones and their stores through
 * the head-office connection into a grid of zone outline rows, each followed by its store rows;
 * the two kinds of row are told apart only by their row tags. A mark is the grid's row selection
 * together with a background colour, set as a pair by setMarked, and every reader of marks checks
 * isRowSelected. selectStore runs one opening: reset, refill, mark the chosen ids, show, then read
 * confirmed. selectStoreToGrid copies the marked ids into the caller's grid. Each handler works
 * inside trap under its own name; the lambdas passed after the work close the results and turn
 * grid updates back on.
 */
#include "dialogs/StoreSelection.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Recordset.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

#include <QSet>
#include <QStringList>

namespace rzt::dialogs {

namespace {

// The position of a column by name (any case); -1 when the result has none.
int fieldPosition(const db::Recordset &result, const QString &name)
{
    // The first column whose name matches, compared without regard to case.
    for (int i = 0; i < result.fieldCount(); ++i) {
        if (result.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void StoreSelection::load()
{
    trap(QStringLiteral("fmStoreDisp_Form_Load"), ShowErrMsg, [&] {
        m_list.setRowCount(m_list.fixedRowCount());
        m_list.setColumnTitles(QStringLiteral("區域別|店代號|店名"));
        m_sizes.autoSizeColumns();
    });
}

void StoreSelection::open(const QString &mode)
{
    m_mode = mode;
    m_confirmed = false;
}

void StoreSelection::StoreDisp()
{
    db::Recordset zones;
    db::Recordset stores;
    trap(
        QStringLiteral("StoreDisp"), ShowErrMsg,
        [&] {
            m_list.setUpdatesEnabled(false);
            m_list.setRowCount(m_list.fixedRowCount());
            m_current.clear();

            // Both queries run on this one head-office connection.
            db::Connection &cnn = headOfficeConnection(m_settings);
            // The zones are read to the end before the stores of the first
            // one are asked for: not every driver can hold two open results
            // on one connection.
            QString sql = QStringLiteral("SELECT distinct ZoneNo ") + QStringLiteral(" From Store ")
                + QStringLiteral("  where zoneno <> 'XXX' ") + QStringLiteral("   ORDER BY ZoneNo");
            QStringList zoneNumbers;
            zones = cnn.execute(sql);
            while (!zones.eof()) {
                zoneNumbers << zones.text(QStringLiteral("ZoneNo"));
                zones.moveNext();
            }
            zones.close();

            // std::as_const keeps the range-for from detaching the shared QStringList.
            for (const QString &zone : std::as_const(zoneNumbers)) {
                m_list.appendRow(QString());
                const int zoneRow = m_list.rowCount() - 1;
                m_list.setText(zoneRow, 0, zone);
                m_list.setOutlineNode(zoneRow);
                // The tag is the only thing that marks this as a zone row for isZoneRow, the click
                // handler and zoneCount.
                m_list.setRowTag(zoneRow, ZoneTag);

                // Every column, so that a store table without names still
                // gives its stores.
                sql = QStringLiteral("SELECT *  From store")
                    + QStringLiteral("  WHERE ZoneNo = ") + QuotStr(zone)
                    + QStringLiteral("    ORDER BY listno , storeid ");
                stores = cnn.execute(sql);
                // The name column is looked up once per result. A table without StoreName gives
                // -1, and its stores then get an empty name cell.
                const int name = fieldPosition(stores, QStringLiteral("StoreName"));
                while (!stores.eof()) {
                    m_list.appendRow(QString());
                    const int storeRow = m_list.rowCount() - 1;
                    // Store rows repeat the zone number in column 0.
                    m_list.setText(storeRow, 0, zone);
                    m_list.setText(storeRow, StoreColumn,
                                   stores.text(QStringLiteral("StoreID")));
                    if (name >= 0)
                        m_list.setText(storeRow, NameColumn, stores.text(name).trimmed());
                    m_list.setRowTag(storeRow, StoreTag);
                    stores.moveNext();
                }
                stores.close();
            }
            m_sizes.autoSizeColumns();
        },
        [&] { zones.close(); }, [&] { stores.close(); }, [&] { m_list.setUpdatesEnabled(true); });
}

bool StoreSelection::isZoneRow(int row) const
{
    return m_list.rowTag(row) == ZoneTag;
}

bool StoreSelection::isStoreRow(int row) const
{
    return m_list.rowTag(row) == StoreTag;
}

void StoreSelection::setMarked(int row, bool marked)
{
    // Selection and background change together, so the colour always matches isRowSelected;
    // nullopt removes the background.
    m_list.setRowSelected(row, marked);
    m_list.setCellBackground(row, 0, row, m_list.columnCount() - 1,
                             marked ? std::optional<int>(MarkColour) : std::nullopt);
}

void StoreSelection::setCurrentCell(int row, int column)
{
    m_current.setCell(m_list, row, column);
}

void StoreSelection::setCurrentRow(int row)
{
    m_current.setRow(m_list, row);
}

void StoreSelection::listClicked(int row, int column)
{
    setCurrentCell(row, column);
    listClicked();
}

void StoreSelection::listClicked()
{
    trap(QStringLiteral("fmStoreDisp_fgList_Click"), ShowErrMsg, [&] {
        // Clicks do nothing in any mode other than SelectStore.
        if (m_mode != SelectStoreMode)
            return;
        const int row = m_current.row();
        // Row 0, the title row, and -1 (no current row) are ignored.
        if (row < 1)
            return;
        if (isZoneRow(row)) {
            // Folding toggles on each click of a zone row.
            m_list.setFolded(row, !m_list.isFolded(row));
        } else if (isStoreRow(row)) {
            setMarked(row, !m_list.isRowSelected(row));
        }
    });
}

void StoreSelection::selectAllClicked(bool checked)
{
    trap(QStringLiteral("fmStoreDisp_chkSelectStoreAll_Click"), ShowErrMsg, [&] {
        for (int row = m_list.fixedRowCount(); row < m_list.rowCount(); ++row) {
            if (isStoreRow(row))
                setMarked(row, checked);
        }
    });
}

void StoreSelection::markChosen(const Grid &chosen)
{
    // The ids of chosen as a set, so duplicate ids have no effect.
    QSet<QString> ids;
    for (int row = chosen.fixedRowCount(); row < chosen.rowCount(); ++row)
        ids.insert(chosen.text(row, 0));
    // Every store row is set, so any mark left from before is cleared when its id is not in
    // chosen.
    for (int row = m_list.fixedRowCount(); row < m_list.rowCount(); ++row) {
        if (isStoreRow(row))
            setMarked(row, ids.contains(m_list.text(row, StoreColumn)));
    }
}

bool StoreSelection::allMarked() const
{
    // anyStore makes an empty list answer false, so the check box is unchecked when there are no
    // stores.
    bool anyStore = false;
    for (int row = m_list.fixedRowCount(); row < m_list.rowCount(); ++row) {
        if (!isStoreRow(row))
            continue;
        if (!m_list.isRowSelected(row))
            return false;
        anyStore = true;
    }
    return anyStore;
}

StoreSelection::ZoneCount StoreSelection::zoneCount(int zoneRow) const
{
    ZoneCount count;
    // A zone's stores run up to the next zone row or the end of the list: a zone at row 1 with the
    // next zone at row 5 counts rows 2 to 4.
    for (int row = zoneRow + 1; row < m_list.rowCount() && !isZoneRow(row); ++row) {
        if (!isStoreRow(row))
            continue;
        ++count.stores;
        if (m_list.isRowSelected(row))
            ++count.marked;
    }
    return count;
}

void StoreSelection::okClicked()
{
    m_confirmed = true;
}

void StoreSelection::cancelClicked()
{
    m_confirmed = false;
}

bool StoreSelection::selectStore(const std::function<void()> &showModal)
{
    // A default Grid holds no ids, so this opening clears every mark.
    return selectStore(Grid(), showModal);
}

bool StoreSelection::selectStore(const Grid &chosen, const std::function<void()> &showModal)
{
    bool result = false;
    trap(QStringLiteral("SelectStore"), ShowErrMsg, [&] {
        // open resets m_confirmed before the dialog is shown, so a confirmation from an earlier
        // opening cannot carry over.
        open(SelectStoreMode);
        StoreDisp();
        markChosen(chosen);
        showModal();
        result = confirmed();
    });
    return result;
}

bool StoreSelection::selectStoreToGrid(rzt::Grid &fgStore, const std::function<bool()> &showDialog)
{
    bool result = false;
    trap(
        QStringLiteral("SelectStoreToGrid"), ShowErrMsg,
        [&] {
            // A dialog that was not confirmed leaves fgStore untouched.
            if (!showDialog())
                return;
            QStringList ids;
            // Marked ids are taken in the list's order: by zone, then by each zone's store order.
            for (int row = m_list.fixedRowCount(); row < m_list.rowCount(); ++row) {
                if (isStoreRow(row) && m_list.isRowSelected(row))
                    ids << m_list.text(row, StoreColumn);
            }
            // The stores go in as one change for whoever shows the grid.
            fgStore.setUpdatesEnabled(false);
            // fgStore is cut back to its title rows, then one row is appended per id, with the id
            // in column 0.
            fgStore.setRowCount(fgStore.fixedRowCount());
            for (const QString &id : std::as_const(ids)) {
                fgStore.appendRow(QString());
                fgStore.setText(fgStore.rowCount() - 1, 0, id);
            }
            result = true;
        },
        [&] { fgStore.setUpdatesEnabled(true); });
    return result;
}

} // namespace rzt::dialogs
