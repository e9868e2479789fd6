// rzt0301: the head-office revenue reports.
//
//   rzt0301                 the desktop program
//   rzt0301 report ID ...   one report in batch mode

#include "dates/DateForms.h"
#include "db/HeadOffice.h"
#include "rzt/Version.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/InstanceGuard.h"
#include "shell/UserInterface.h"
#include "shell/startup/MessageCatalogue.h"
#include "shell/startup/ProgramParameters.h"
#include "shell/startup/RightsCheck.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Exit statuses of the program (the batch mode's contract).
enum ExitStatus {
    Produced = 0,
    NotBuiltYet = 1,
    UsageError = 2,
    RunFailed = 4,
    StartupEnded = rzt::kStartupEndStatus,
};

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// The start-up sequence up to the main window: settings, message catalogue,
// head-office connection, database parameters, rights check. Answers true
// when the program may go on to its window; a step that ends the program
// throws ProgramEnd.
bool startUp(const rzt::ProgramLocation &where)
{
    using namespace rzt;
    GlobalSettings &g = globals();
    bool mayRun = false;
    const bool completed = trap(QStringLiteral("sub_Main"), ShowErrMsg, [&] {
        InitGlobal(kSettingsFileName, where);
        InitMsgDB();
        InitGCNT();
        InitRZT();
        // The main window is created here once it exists; the rights check
        // then hides the buttons the user's group may not use.
        QString reason;
        if (!SetRight(where.executableName, reason, nullptr)) {
            g.gMsg = reason + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
            userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error, MessageButtons::Ok);
            throw ProgramEnd(StartupEnded);
        }
        mayRun = true;
    });
    if (!completed)
        throw ProgramEnd(StartupEnded);
    return mayRun;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rzt0301"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(rzt::version::text));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--version")) {
        QTextStream(stdout) << "rzt0301 " << rzt::version::text << Qt::endl;
        return Produced;
    }
    const bool batch = args.value(0) == QLatin1String("report");
    if (!args.isEmpty() && !batch) {
        err() << "usage: rzt0301 [report ID [options]] | --version" << Qt::endl;
        return UsageError;
    }

    const rzt::ProgramLocation where = rzt::ProgramLocation::current();

    // A second copy ends at once, silently.
    rzt::InstanceGuard guard(where.executableName);
    if (!guard.acquire())
        return Produced;

    // The connections close while the database drivers are still loaded.
    struct ConnectionsReleaser
    {
        ~ConnectionsReleaser() { rzt::releaseConnections(); }
    } releaser;

    try {
        startUp(where);
    } catch (const rzt::ProgramEnd &end) {
        return end.exitStatus();
    }

    const rzt::GlobalSettings &g = rzt::globals();
    err() << "rzt0301 " << rzt::version::text << ": started for user " << g.gUserID
          << " (group " << g.gGrpID << ", dialect " << g.gDBType << ", today "
          << rzt::DBDateDisp(QDate::currentDate()) << ")" << Qt::endl;
    if (batch) {
        err() << "rzt0301: the batch mode is not built yet: no report can be run." << Qt::endl;
        return UsageError;
    }
    err() << "rzt0301: start-up passed the rights check; the main window is not built yet."
          << Qt::endl;
    return NotBuiltYet;
}
