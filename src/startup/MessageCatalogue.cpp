/*
 * Opens the message catalogue once at start-up and answers look-ups through the shared prepared
 * query gMsgCmd. InitMsgDB must run first: until it sets gMsgCmd, every look-up throws
 * ObjectNotSet, which is logged under its own label. LocalMsg and IDMSG share lookUp and differ
 * only in that label.
 */
#include "startup/MessageCatalogue.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"

#include <QFileInfo>

namespace rzt {

namespace {

// SQLite's codes for a file that cannot be opened or is no database.
constexpr long kSqliteCantOpen = 14;
constexpr long kSqliteNotADatabase = 26;

QString lookUp(const QString &label, const QString &id, const QStringList &values)
{
    // answer starts empty and is set only inside the trapped body, so a failure before it is set
    // leaves it empty. The last lambda closes rs.
    QString answer;
    db::Recordset rs;
    trap(
        label, LogErrMsg,
        [&] {
            const std::shared_ptr<db::Query> &cmd = globals().gMsgCmd;
            if (!cmd)
                throw Failure(FailureCode::ObjectNotSet, QStringLiteral("Object variable not set"));
            cmd->setParameter(id);
            rs = cmd->execute();
            // An unknown id comes back as itself, e.g. "ErrorNoUserRec" when that row is missing.
            if (rs.eof()) {
                answer = id;
                return;
            }
            answer = rs.text(QStringLiteral("MsgText"));
            static const QString placeholders[]
                = {QStringLiteral("%%1"), QStringLiteral("%%2"), QStringLiteral("%%3")};
            // Only as many placeholders as values are filled: with one value, "%%2" and "%%3" stay
            // in the text.
            for (int i = 0; i < 3 && i < values.size(); ++i)
                answer.replace(placeholders[i], values.at(i));
        },
        [&] { rs.close(); });
    return answer;
}

} // namespace

bool InitMsgDB()
{
    GlobalSettings &g = globals();
    bool ready = false;
    trap(QStringLiteral("InitMsgDB"), ShowErrMsg, [&] {
        QString name = ReadIni(g.gIniFile, QStringLiteral("PARAM"), QStringLiteral("IDMSG"));
        if (name.isEmpty())
            name = QStringLiteral("IDMSG.MDB");
        const QString path = g.program.folder + QLatin1Char('/') + name;
        auto reportMissing = [&] {
            g.gMsg = QStringLiteral("Error Open MSGDB") + QLatin1Char(':') + path;
            userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Information,
                                       MessageButtons::Ok);
        };
        if (!QFileInfo::exists(path)) {
            reportMissing();
            return;
        }
        auto cnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + path
            + QLatin1Char(';'));
        try {
            cnn->open();
        } catch (const Failure &failure) {
            // Only a file that cannot be opened or is no database counts as missing. Any other
            // failure goes on to trap under "InitMsgDB".
            if (failure.code() != kSqliteCantOpen && failure.code() != kSqliteNotADatabase)
                throw;
            reportMissing();
            return;
        }
        g.gMsgCnn = cnn;
        g.gMsgCmd = std::make_shared<db::Query>(
            cnn, QStringLiteral("Select * From Msg Where MsgID = ?"), 5, 30);
        ready = true;
    });
    return ready;
}

QString LocalMsg(const QString &id, const QStringList &values)
{
    return lookUp(QStringLiteral("LocalMsg"), id, values);
}

QString IDMSG(const QString &id, const QStringList &values)
{
    return lookUp(QStringLiteral("IDMSG"), id, values);
}

} // namespace rzt
