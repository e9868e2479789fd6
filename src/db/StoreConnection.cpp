#include "db/StoreConnection.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/HeadOffice.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"

#include <QRegularExpression>

namespace rzt {

namespace {

constexpr int kDefaultStoreTimeout = 60;

// Seconds a store server may take to answer while its connection opens
// (settings file key "StoreTimeout" of [PARAM]; 60 when not a positive
// whole number).
int storeOpenTimeout()
{
    bool ok = false;
    const int seconds
        = ReadIni(globals().gIniFile, QStringLiteral("PARAM"), QStringLiteral("StoreTimeout"))
              .trimmed()
              .toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultStoreTimeout;
}

} // namespace

bool isPlainCompanyNumber(const QString &companyNumber)
{
    // Letters, digits, "-" and "_", in runs joined by single dots: nothing
    // that ends a connection-string value, quotes or braces one, names
    // another key, or climbs out of the template's folder.
    static const QRegularExpression plain(
        QStringLiteral("\\A[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)*\\z"));
    return companyNumber.size() <= kMaxCompanyNumberLength && plain.match(companyNumber).hasMatch();
}

StoreDatabase findStoreDB(const QString &storeId, const QString &companyNumber)
{
    GlobalSettings &g = globals();
    StoreDatabase store;
    db::Recordset rs;
    const bool completed = trap(
        QStringLiteral("fdRZT_ConnetStoreDB"), LogErrMsg,
        [&] {
            g.gSQL.clear();
            db::Connection &headOffice = headOfficeConnection(g);
            QString compNo = companyNumber;
            if (compNo.isEmpty()) {
                g.gSQL = QStringLiteral("Select CompNo From Store ")
                    + QStringLiteral(" Where StoreID = ") + QuotStr(storeId);
                rs = headOffice.execute(g.gSQL);
                if (rs.eof()) {
                    WriteLog(g.gSQL);
                    store.errorText = QStringLiteral("該分店未建檔");
                    return;
                }
                compNo = rs.text(QStringLiteral("compno"));
                rs.close();
            }
            // The company number goes into the connection string as data: one
            // that would change the string or the path makes the store
            // unreachable, never a connection to somewhere else.
            if (!isPlainCompanyNumber(compNo)) {
                store.errorText = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
                return;
            }

            QString connectionString;
            if (!ReadIni(g.gIniFile, QStringLiteral("PARAM"), QStringLiteral("TestMode"))
                     .isEmpty()) {
                connectionString = g.gIDMenuCntStr;
                connectionString.replace(QStringLiteral("=RZT"), QLatin1Char('=') + compNo);
            } else {
                g.gSQL = QStringLiteral(
                    "select adocntstr , dbpwd from id_apsys where apid = 'QM' or apid like 'AP%' ");
                rs = headOffice.execute(g.gSQL);
                if (rs.eof()) {
                    WriteLog(g.gSQL);
                    store.errorText = QStringLiteral("未定義分店系統別");
                    return;
                }
                connectionString = rs.text(QStringLiteral("ADOCntStr"));
                if (!connectionString.endsWith(QLatin1Char(';')))
                    connectionString += QLatin1Char(';');
                connectionString += QStringLiteral("PWD=")
                    + db::connectionStringValue(
                                        Encrypt(rs.text(QStringLiteral("DBPWD")), kPasswordKey));
                connectionString.replace(QStringLiteral("[DBNAME]"), compNo);
                rs.close();
            }
            store.storeId = storeId;
            store.connectionString = connectionString;
            store.openTimeout = storeOpenTimeout();
            store.found = true;
        },
        [&] { rs.close(); });
    // A store that could not be tried is told as one whose database did not
    // open. (A lost head-office session is no store's fault: it ends the run.)
    if (!completed) {
        store = StoreDatabase();
        store.errorText = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
    }
    return store;
}

bool openStoreDB(const StoreDatabase &store, std::shared_ptr<db::Connection> &connection,
                 QString &errorText)
{
    // The program only reads store databases, and never creates one.
    if (ConnectADO(store.connectionString, connection, 0, db::Access::ReadOnly,
                   store.openTimeout)) {
        errorText.clear();
        return true;
    }
    errorText = QStringLiteral("連接") + store.storeId + QStringLiteral("資料庫失敗");
    return false;
}

bool ConnetStoreDB(const QString &storeId, QString &errorText, const QString &companyNumber)
{
    GlobalSettings &g = globals();
    g.gSQL.clear();
    if (g.gStoreCnn && g.gStoreCnn->isOpen())
        g.gStoreCnn->close();
    const StoreDatabase store = findStoreDB(storeId, companyNumber);
    if (!store.found) {
        errorText = store.errorText;
        return false;
    }
    return openStoreDB(store, g.gStoreCnn, errorText);
}

} // namespace rzt
