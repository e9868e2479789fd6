#include "db/Lookups.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

namespace rzt {

namespace {

bool isPostgres()
{
    return globals().gDBType == QLatin1String("PG_SQL");
}

} // namespace

bool getParamValue(const QString &id, QString &value)
{
    GlobalSettings &g = globals();
    bool found = false;
    db::Recordset rs;
    trap(
        QStringLiteral("getParamValue"), LogErrMsg,
        [&] {
            g.gSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM")
                + (isPostgres() ? QStringLiteral(" WHERE upper(ParamID) = ") + QuotStr(id.toUpper())
                                : QStringLiteral(" WHERE ParamID = ") + QuotStr(id));
            rs = headOfficeConnection().execute(g.gSQL);
            if (!rs.eof()) {
                value = rs.text(QStringLiteral("ParamValue"));
                found = !value.isEmpty();
            }
        },
        [&] { rs.close(); });
    return found;
}

bool getCodeDscp(const QString &codeType, const QString &code, QString &description,
                 QString *remark)
{
    GlobalSettings &g = globals();
    bool found = false;
    db::Recordset rs;
    trap(
        QStringLiteral("getCodeDscp"), ShowErrMsg,
        [&] {
            g.gSQL = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ")
                + (isPostgres()
                       ? QStringLiteral(" WHERE upper(CodeType) = ") + QuotStr(codeType.toUpper())
                       : QStringLiteral(" WHERE CodeType = ") + QuotStr(codeType))
                + QStringLiteral("   AND Code = ") + QuotStr(code);
            rs = headOfficeConnection().execute(g.gSQL);
            if (!rs.eof()) {
                // Both read before either is set: a missing column changes nothing.
                const QString dscp = rs.text(QStringLiteral("Dscp"));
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

QStringList storeIds()
{
    QStringList ids;
    db::Recordset rs = headOfficeConnection().execute(
        QStringLiteral("SELECT StoreID From Store ORDER BY ListNo, StoreID"));
    while (!rs.eof()) {
        QString id = rs.text(QStringLiteral("StoreID"));
        while (id.endsWith(u' '))
            id.chop(1);
        ids << id;
        rs.moveNext();
    }
    rs.close();
    return ids;
}

} // namespace rzt
