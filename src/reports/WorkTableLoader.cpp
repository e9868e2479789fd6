/*
 * Loads a query result from the head-office connection into a work grid as text cells. A helper
 * decides once per field whether its values go through the date display form. LoadFG then copies
 * each record into a new row under trap(), so a failure is logged with a warning box, and the
 * recordset is closed and drawing turned back on on every path.
 */
#include "reports/WorkTableLoader.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "reports/Session.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/Grid.h"

#include <vector>

namespace rzt::reports {

namespace {

// Whether a field's values are shown as dates: the date types, but for the
// two time stamps of file transfers, which keep their own text.
bool showsAsDate(const db::Recordset &rs, int field)
{
    // Only the three date field types qualify; any other type returns false before the field name
    // is read.
    const int type = rs.fieldType(field);
    if (type != db::FieldType::Date && type != db::FieldType::DBDate
        && type != db::FieldType::DBTimeStamp)
        return false;
    const QString name = rs.fieldName(field).toUpper();
    return name != QLatin1String("FILEDATE") && name != QLatin1String("UPDDATE");
}

} // namespace

bool LoadFG(const Session &session, Grid &table, const QString &pvSQL, bool append)
{
    bool loaded = false;
    db::Recordset rs;
    trap(
        QStringLiteral("LoadFG\r\npvSQL:") + logLineText(pvSQL), ShowErrMsg,
        [&] {
            rs = session.headOffice().execute(pvSQL);
            table.setUpdatesEnabled(false);
            if (!append)
                table.setRowCount(table.fixedRowCount());
            if (rs.eof())
                return;

            const int fields = rs.fieldCount();
            table.setColumnCount(fields);
            // Worked out once per field before the row loop, so no cell asks for the field type
            // again; three fields with only the second a Date give false, true, false.
            std::vector<bool> dates(static_cast<size_t>(fields));
            for (int field = 0; field < fields; ++field)
                dates[static_cast<size_t>(field)] = showsAsDate(rs, field);
            const DateDisplay display = session.dates();

            for (; !rs.eof(); rs.moveNext()) {
                const int row = table.rowCount();
                table.setRowCount(row + 1);
                for (int field = 0; field < fields; ++field) {
                    table.setText(row, field,
                                  dates[static_cast<size_t>(field)]
                                      ? DBDateDisp(rs.value(field), display)
                                      : rs.text(field));
                }
            }
            // Set only after every record is read, so a failure while reading returns false even
            // though the rows before it stay in the table.
            loaded = true;
        },
        [&] { rs.close(); }, [&] { table.setUpdatesEnabled(true); });
    return loaded;
}

} // namespace rzt::reports
