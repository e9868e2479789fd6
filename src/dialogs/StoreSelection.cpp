#include "dialogs/StoreSelection.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Recordset.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

#include <QStringList>

namespace rzt::dialogs {

void StoreSelection::load()
{
    trap(QStringLiteral("fmStoreDisp_Form_Load"), ShowErrMsg, [&] {
        m_list.setRowCount(m_list.fixedRowCount());
        m_list.setColumnTitles(QStringLiteral("區域別|店代號"));
        m_sizes.autoSizeColumns();
    });
}

void StoreSelection::open(const QString &mode)
{
    m_mode = mode;
    m_doneFlag.clear();
    m_cancelled = false;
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

            for (const QString &zone : std::as_const(zoneNumbers)) {
                m_list.appendRow(QString());
                const int zoneRow = m_list.rowCount() - 1;
                m_list.setText(zoneRow, 0, zone);
                m_list.setOutlineNode(zoneRow);
                m_list.setRowTag(zoneRow, ZoneTag);

                sql = QStringLiteral("SELECT StoreID  From store")
                    + QStringLiteral("  WHERE ZoneNo = ") + QuotStr(zone)
                    + QStringLiteral("    ORDER BY listno , storeid ");
                stores = cnn.execute(sql);
                while (!stores.eof()) {
                    m_list.appendRow(QString());
                    const int storeRow = m_list.rowCount() - 1;
                    m_list.setText(storeRow, 0, zone);
                    m_list.setText(storeRow, 1, stores.text(QStringLiteral("StoreID")));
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
        if (m_mode != SelectStoreMode)
            return;
        const int row = m_current.row();
        if (row < 1)
            return;
        if (isZoneRow(row)) {
            m_list.setFolded(row, !m_list.isFolded(row));
        } else if (isStoreRow(row)) {
            setMarked(row, !m_list.isRowSelected(row));
            m_doneFlag = QStringLiteral("Y");
        }
    });
}

void StoreSelection::selectAllClicked(bool checked)
{
    m_selectAll = checked;
    trap(QStringLiteral("fmStoreDisp_chkSelectStoreAll_Click"), ShowErrMsg, [&] {
        m_doneFlag = QStringLiteral("Y");
        if (m_list.rowCount() > m_list.fixedRowCount())
            m_doneFlag = checked ? QStringLiteral("Y") : QStringLiteral("N");
        for (int row = m_list.fixedRowCount(); row < m_list.rowCount(); ++row) {
            if (!isZoneRow(row))
                setMarked(row, checked);
        }
    });
}

bool StoreSelection::okClicked()
{
    bool hide = false;
    trap(QStringLiteral("fmStoreDisp_cmdOK_Click"), ShowErrMsg, [&] {
        const int row = m_current.row();
        if (row < 1)
            hide = m_selectAll;
        else
            hide = !isZoneRow(row);
    });
    return hide;
}

void StoreSelection::cancelClicked()
{
    m_cancelled = true;
}

bool StoreSelection::confirmed() const
{
    return !m_cancelled && m_doneFlag == QStringLiteral("Y");
}

bool StoreSelection::selectStore(const std::function<void()> &showModal)
{
    bool result = false;
    trap(QStringLiteral("SelectStore"), ShowErrMsg, [&] {
        open(SelectStoreMode);
        StoreDisp();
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
            fgStore.setRowCount(fgStore.fixedRowCount());
            if (!showDialog())
                return;
            // The stores go in as one change for whoever shows the grid.
            fgStore.setUpdatesEnabled(false);
            for (int row = 1; row < m_list.rowCount(); ++row) {
                if (isZoneRow(row) || !m_list.isRowSelected(row))
                    continue;
                fgStore.appendRow(QString());
                fgStore.setText(fgStore.rowCount() - 1, 0, m_list.text(row, 1));
            }
            result = true;
        },
        [&] { fgStore.setUpdatesEnabled(true); });
    return result;
}

} // namespace rzt::dialogs
