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

bool ConnetStoreDB(const QString &storeId, QString &errorText, const QString &companyNumber)
{
    GlobalSettings &g = globals();
    bool opened = false;
    db::Recordset rs;
    const bool completed = trap(
        QStringLiteral("fdRZT_ConnetStoreDB"), LogErrMsg,
        [&] {
            g.gSQL.clear();
            if (g.gStoreCnn && g.gStoreCnn->isOpen())
                g.gStoreCnn->close();

            db::Connection &headOffice = headOfficeConnection(g);
            QString compNo = companyNumber;
            if (compNo.isEmpty()) {
                g.gSQL = QStringLiteral("Select CompNo From Store ")
                    + QStringLiteral(" Where StoreID = ") + QuotStr(storeId);
                rs = headOffice.execute(g.gSQL);
                if (rs.eof()) {
                    WriteLog(g.gSQL);
                    errorText = QStringLiteral("該分店未建檔");
                    return;
                }
                compNo = rs.text(QStringLiteral("compno"));
                rs.close();
            }
            // The company number goes into the connection string as data: one
            // that would change the string or the path makes the store
            // unreachable, never a connection to somewhere else.
            if (!isPlainCompanyNumber(compNo)) {
                errorText = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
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
                    errorText = QStringLiteral("未定義分店系統別");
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

            // The program only reads store databases, and never creates one.
            if (ConnectADO(connectionString, g.gStoreCnn, 0, db::Access::ReadOnly,
                           storeOpenTimeout())) {
                errorText.clear();
                opened = true;
            } else {
                errorText = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
            }
        },
        [&] { rs.close(); });
    // A store that could not be tried is told as one whose database did not
    // open, never with the text its caller held from the store before it.
    // (A lost head-office session is no store's fault: it ends the run.)
    if (!completed)
        errorText = QStringLiteral("連接") + storeId + QStringLiteral("資料庫失敗");
    return opened;
}

} // namespace rzt
