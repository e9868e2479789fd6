/*
 * Opens the head-office connection at start-up. InitGCNT reads the connection string and the
 * scrambled password from the settings store, or the string alone from the settings file in
 * development builds. It adds the password with withDatabasePassword, opens the string through
 * ConnectADO, and records the dialect with SetDBType. ConnectADO tries the open up to four times,
 * stopping early on a lasting failure, and logs under a label whose passwords are masked. When
 * start-up cannot go on, a message is shown and ProgramEnd is thrown. IsNetworkAlive, which
 * chooses the failure message, uses a probe set through setNetworkProbe, or else the interface
 * list.
 */
#include "db/HeadOffice.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"
#include "shell/ProcessSecrets.h"
#include "shell/SettingsStore.h"
#include "shell/UserInterface.h"

#include <QElapsedTimer>

#include <ifaddrs.h>
#include <net/if.h>

namespace rzt {

namespace {

constexpr int kConnectionTimeout = 9;
constexpr int kRetries = 3;
constexpr int kRetryPause = 1000; // milliseconds

std::function<bool()> &networkProbe()
{
    // Empty until setNetworkProbe fills it; an empty probe makes IsNetworkAlive read the
    // interfaces.
    static std::function<bool()> probe;
    return probe;
}

bool interfacesUp()
{
    ifaddrs *list = nullptr;
    // When the interface list cannot be read, the network counts as down.
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    // The loop stops at the first interface that is up, running and not a loopback.
    for (const ifaddrs *it = list; it && !up; it = it->ifa_next) {
        up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING)
            && !(it->ifa_flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kConnectFailed = QStringLiteral("連線失敗!");

[[noreturn]] void endProgram()
{
    throw ProgramEnd(kStartupEndStatus);
}

} // namespace

bool IsNetworkAlive()
{
    const std::function<bool()> &probe = networkProbe();
    return probe ? probe() : interfacesUp();
}

void setNetworkProbe(std::function<bool()> probe)
{
    networkProbe() = std::move(probe);
}

bool ChkDevMode()
{
#ifdef RZT_DEVELOPMENT_MODE
    return true;
#else
    return false;
#endif
}

QString withDatabasePassword(const QString &connectionString, const QString &password)
{
    // The check is case-insensitive and matches any "...Password=". A string that already has "Jet
    // OLEDB:Database Password=" is returned unchanged too.
    if (connectionString.contains(QLatin1String("Password="), Qt::CaseInsensitive))
        return connectionString;
    // Quoted when needed, so that a password holding ";" stays a single value and is masked as
    // one.
    const QString value = db::connectionStringValue(password);
    // The ">" comparison means a string beginning with ".Jet." gets a plain Password key.
    if (connectionString.indexOf(QLatin1String(".Jet."), 0, Qt::CaseInsensitive) > 0)
        return connectionString + QStringLiteral(";Jet OLEDB:Database Password=") + value
            + QLatin1Char(';');
    return connectionString + QStringLiteral(";Password=") + value + QLatin1Char(';');
}

db::Connection &headOfficeConnection(const GlobalSettings &settings)
{
    // Without an open head-office connection, this throws ObjectNotSet rather than return a
    // reference to nothing.
    if (!settings.gCnn)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *settings.gCnn;
}

bool ConnectADO(const QString &connectionString, std::shared_ptr<db::Connection> &connection,
                int commandTimeout, db::Access access, int openTimeout)
{
    // Passwords are masked before the text becomes the trap label, which may end up in the log.
    const QString label = QStringLiteral("ConnectADO:") + db::maskPasswords(connectionString);
    bool opened = false;
    trap(label, LogHandledErrMsg, [&] {
        std::optional<Failure> lastFailure;
        bool final = false;
        auto attempt = [&] {
            // Each attempt replaces the shared pointer with a fresh object. After a failure, the
            // caller is left holding the last, unopened one.
            connection = std::make_shared<db::Connection>(connectionString);
            connection->setConnectionTimeout(kConnectionTimeout);
            connection->setCommandTimeout(commandTimeout);
            connection->setAccess(access);
            connection->setOpenTimeout(openTimeout);
            try {
                connection->open();
                return true;
            } catch (const db::LastingOpenFailure &failure) {
                // A missing file or one that is no database stays so, and
                // a server that went silent has had its time: the retries
                // are for servers that may still answer.
                lastFailure = failure;
                // A lasting failure ends the retry loop after this attempt.
                final = true;
                return false;
            } catch (const Failure &failure) {
                lastFailure = failure;
                return false;
            }
        };
        QElapsedTimer waited;
        waited.start();
        auto waiting = [&] {
            RunProgress progress;
            progress.waited = int(waited.elapsed() / 1000);
            return progress;
        };
        opened = attempt();
        // One first attempt plus up to kRetries retries: at most four opens, one second apart.
        for (int n = 1; !opened && !final && n <= kRetries; ++n) {
            // A run its user stopped meanwhile tries no further.
            keepGoing(userInterface(), waiting());
            WriteLog(QStringLiteral("Retry count = %1").arg(n));
            // The window goes on painting while the second passes.
            waitGoingOn(userInterface(), kRetryPause, waiting());
            opened = attempt();
        }
        if (!opened)
            throw *lastFailure;
    });
    return opened;
}

bool InitGCNT()
{
    GlobalSettings &g = globals();
    bool ok = false;
    trap(QStringLiteral("basADODB_InitGCNT"), ShowErrMsg, [&] {
        // The head-office password is held from here on (and the store
        // passwords of the connection templates later): no core file may
        // carry it.
        protectHeldSecrets();
#ifdef RZT_DEVELOPMENT_MODE
        if (ChkDevMode()) {
            g.gGCNT = ReadIni(g.gIniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
            if (!ConnectADO(g.gGCNT, g.gCnn, 0, db::Access::Existing)) {
                userInterface().messageBox(kConnectFailed + kCrLf + db::maskPasswords(g.gGCNT),
                                           kProgramTitle, MessageIcon::None, MessageButtons::Ok);
                endProgram();
            }
            SetDBType(g.gCnn.get());
            g.gAppID = QStringLiteral("QM");
            ok = true;
            return;
        }
#endif
        g.gAppID = ReadSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"));
        g.gGCNT = ReadSetting(QStringLiteral("RV_QOP"), QStringLiteral("ADOCntStr"), g.gAppID);
        // Encrypt is its own inverse, so this unscrambles the stored password.
        g.gDBPwd = Encrypt(ReadSetting(QStringLiteral("RV_QOP"), QStringLiteral("DBPWD"), g.gAppID),
                           kPasswordKey);
        if (g.gGCNT.isEmpty()) {
            g.gMsg = QStringLiteral("未設定連線字串!") + kCrLf
                + QStringLiteral("請系統管理人員檢查主選單系統設定");
            userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error,
                                       MessageButtons::Ok);
            endProgram();
        }
        g.gGCNT = withDatabasePassword(g.gGCNT, g.gDBPwd);

        // A head-office file that is not there is a failure to connect.
        if (!ConnectADO(g.gGCNT, g.gCnn, 0, db::Access::Existing)) {
            // The network check only chooses the wording. Either way the program ends after the
            // message.
            if (IsNetworkAlive()) {
                // The string as used, but never its password.
                g.gMsg = kConnectFailed + kCrLf + db::maskPasswords(g.gGCNT) + kCrLf;
                userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error,
                                           MessageButtons::Ok);
            } else {
                g.gMsg = kConnectFailed + kCrLf
                    + QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!");
                userInterface().messageDialog(g.gMsg, QString(), true, QStringLiteral("確定"),
                                              QStringLiteral("取消"));
            }
            endProgram();
        }
        SetDBType(g.gCnn.get());
        ok = true;
    });
    return ok;
}

} // namespace rzt
