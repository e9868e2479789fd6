/*
 * Reads single values from the head-office tables through the settings record's gCnn. Each look-up
 * writes its statement into the record's shared gSQL, replacing what was there, and hands trap the
 * work together with a step that closes the recordset. storeIds takes the connection directly and
 * runs without trap, so its failures reach the caller.
 */
#include "db/Lookups.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

namespace rzt {

namespace {

// The dialect name is compared exactly, so gDBType must match in case as well.
bool isPostgres(const GlobalSettings &record)
{
    return record.gDBType == QLatin1String("PG_SQL");
}

// The head-office connection gCnn; a Failure when it has not been made.
db::Connection &headOffice(const GlobalSettings &record)
{
    // Throwing here instead of dereferencing a null gCnn means a look-up made before the
    // connection exists fails inside trap like any other failure.
    if (!record.gCnn)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *record.gCnn;
}

} // namespace

bool getParamValue(GlobalSettings &record, const QString &id, QString &value)
{
    GlobalSettings &g = record;
    bool found = false;
    db::Recordset rs;
    trap(
        QStringLiteral("getParamValue"), LogErrMsg,
        [&] {
            // On PostgreSQL both sides are upper-cased, so an id given in lower case still finds a
            // row stored in upper case; elsewhere the comparison is left to the database.
            g.gSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM")
                + (isPostgres(g)
                       ? QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(id.toUpper())
                       : QStringLiteral(" WHERE ParamID = ") + QuotStr(id));
            rs = headOffice(g).execute(g.gSQL);
            if (!rs.eof()) {
                value = rs.text(QStringLiteral("ParamValue"));
                found = !value.isEmpty();
            }
        },
        [&] { rs.close(); });
    return found;
}

bool getCodeDscp(GlobalSettings &record, const QString &codeType, const QString &code,
                 QString &description, QString *remark)
{
    GlobalSettings &g = record;
    bool found = false;
    db::Recordset rs;
    trap(
        QStringLiteral("getCodeDscp"), ShowErrMsg,
        [&] {
            g.gSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ")
                + (isPostgres(g)
                       ? QStringLiteral(" WHERE upper(CodeType) = ") + QuotStr(codeType.toUpper())
                       : QStringLiteral(" WHERE CodeType = ") + QuotStr(codeType))
                + QStringLiteral("   AND Code = ") + QuotStr(code);
            rs = headOffice(g).execute(g.gSQL);
            if (!rs.eof()) {
                // Both read before either is set: a missing column changes nothing.
                const QString dscp = rs.text(QStringLiteral("Dscp"));
                // Remark is read only when the caller asks for it, so a table without that column
                // fails only when a remark is wanted.
                const QString rem = remark ? rs.text(QStringLiteral("Remark")) : QString();
                description = dscp;
                if (remark)
                    *remark = rem;
                found = true;
            }
        },
        [&] { rs.close(); });
    return found;
}

QStringList storeIds(db::Connection &headOffice)
{
    QStringList ids;
    db::Recordset rs = headOffice.execute(
        QStringLiteral("SELECT StoreID From Store ORDER BY ListNo, StoreID"));
    while (!rs.eof()) {
        QString id = rs.text(QStringLiteral("StoreID"));
        // Only blanks are dropped; a tab or other whitespace at the end stays part of the id.
        while (id.endsWith(u' '))
            id.chop(1);
        ids << id;
        rs.moveNext();
    }
    rs.close();
    return ids;
}

} // namespace rzt
