#include "startup/RightsCheck.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"
#include "shell/SettingsStore.h"
#include "shell/UserInterface.h"
#include "startup/ButtonHost.h"
#include "startup/MessageCatalogue.h"

namespace rzt {

ButtonHost::~ButtonHost() = default;

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kId = QStringLiteral("ID");
const QString kMenuKey = QStringLiteral("IDMENUCNTSTR");

// The buttons of each right, in the order they are looked at.
struct RightButtons
{
    const char *flag;
    QStringList buttons;
};

const RightButtons kRightButtons[] = {
    {"AFlag", {QStringLiteral("cmdAddnew")}},
    {"QFlag", {QStringLiteral("cmdQuery"), QStringLiteral("cmdBrowse")}},
    {"UFlag", {QStringLiteral("cmdUpdate")}},
    {"DFlag", {QStringLiteral("cmdDelete")}},
    {"PFlag", {QStringLiteral("cmdPrint")}},
};

#ifdef RZT_DEVELOPMENT_MODE
// The menu database of a development machine. Its login comes from the
// settings file, so that no password is built into the program.
QString developmentMenuConnectionString()
{
    const QString ini = globals().gIniFile;
    QString user = ReadIni(ini, QStringLiteral("PARAM"), QStringLiteral("DevMenuUser"));
    if (user.isEmpty())
        user = QStringLiteral("SA");
    const QString password
        = ReadIni(ini, QStringLiteral("PARAM"), QStringLiteral("DevMenuPassword"));
    return QStringLiteral("Provider=SQLOLEDB;Data Source=(local);Initial Catalog=QM35MENU;User ID=")
        + db::connectionStringValue(user) + QStringLiteral(";Password=")
        + db::connectionStringValue(password) + QLatin1Char(';');
}
#endif

} // namespace

// The menu program, or rzt-handoff in its place, writes a hand-over before
// every start, and a start uses it up. Without one there is nothing to
// connect to, so nothing is tried.
QString missingHandOverText()
{
    return QStringLiteral(
        "找不到主選單的交接資料, 請由主選單或 rzt-handoff 啟動本程式, 程式停止執行!");
}

bool handOverWaiting()
{
    return !ReadSetting(kSys, kId, kMenuKey).trimmed().isEmpty();
}

bool SetRight(const QString &programName, QString &reason, ButtonHost *window)
{
    GlobalSettings &g = globals();
    bool allowed = false;
    std::shared_ptr<db::Connection> menu;
    db::Recordset rs;
    trap(
        QStringLiteral("SetRight"), ShowErrMsg,
        [&] {
            reason.clear();
#ifdef RZT_DEVELOPMENT_MODE
            if (ChkDevMode()) {
                g.gIDMenuCntStr = ReadSetting(kSys, kId, kMenuKey);
                g.gGrpID = QStringLiteral("ZENOX");
                g.gUserID = QStringLiteral("ZENOX");
                g.gIDMenuCntStr = developmentMenuConnectionString();
                allowed = true;
                return;
            }
#endif
            // The hand-over is read and used up in one step under the
            // store's lock: of two programs started on one hand-over, one
            // gets it and the other finds it used.
            const QStringList handedOver = TakeSettings(
                kSys, kId, {kMenuKey, QStringLiteral("GrpID"), QStringLiteral("UserID")});
            g.gIDMenuCntStr = handedOver.at(0);
            g.gGrpID = handedOver.at(1);
            g.gUserID = handedOver.at(2);
            if (g.gIDMenuCntStr.trimmed().isEmpty()) {
                reason = missingHandOverText();
                return;
            }

            if (!ConnectADO(g.gIDMenuCntStr, menu)) {
                g.gMsg = IDMSG(QStringLiteral("Connect_IDMENU_Fail")) + QStringLiteral("\r\n")
                    + db::maskPasswords(g.gIDMenuCntStr);
                reason = g.gMsg;
                userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error,
                                           MessageButtons::Ok);
                return;
            }

            rs = menu->execute(QStringLiteral("Select * from ID_User ")
                               + QStringLiteral(" Where UserID = ") + QuotStr(g.gUserID));
            if (rs.eof()) {
                reason = LocalMsg(QStringLiteral("ErrorNoUserRec"));
                return;
            }
            rs.close();

            rs = menu->execute(QStringLiteral("Select * from ID_Right ")
                               + QStringLiteral(" Where GrpID = ") + QuotStr(g.gGrpID)
                               + QStringLiteral(" And APID = ") + QuotStr(g.gAppID)
                               + QStringLiteral(" And ProgID = ") + QuotStr(programName).toUpper());
            if (rs.eof()) {
                reason = LocalMsg(QStringLiteral("ErrorNoRightRec"));
                return;
            }
            if (rs.text(QStringLiteral("RFlag")) == QLatin1String("N")) {
                reason = LocalMsg(QStringLiteral("ErrorNoRunRight"));
                return;
            }
            for (const RightButtons &right : kRightButtons) {
                skip([&] {
                    if (rs.text(QLatin1String(right.flag)) == QLatin1String("Y"))
                        return;
                    for (const QString &button : right.buttons) {
                        if (window)
                            skip([&] { window->hideButton(button); });
                    }
                });
            }
            allowed = true;
        },
        [&] { rs.close(); }, [&] { menu.reset(); });
    return allowed;
}

void RequireRight(const QString &programName, ButtonHost *window)
{
    QString reason;
    if (SetRight(programName, reason, window))
        return;
    GlobalSettings &g = globals();
    // The missing hand-over's text already says that the program stops.
    g.gMsg = reason == missingHandOverText()
        ? reason
        : reason + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
    userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error, MessageButtons::Ok);
    throw ProgramEnd(kStartupEndStatus);
}

} // namespace rzt
