// rzt0301: the head-office revenue reports.
//
//   rzt0301                 the desktop program
//   rzt0301 report ID ...   one report in batch mode

#include "dates/DateForms.h"
#include "db/HeadOffice.h"
#include "reports/ReportCriteria.h"
#include "rzt/Version.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/InstanceGuard.h"
#include "shell/UserInterface.h"
#include "shell/startup/MessageCatalogue.h"
#include "shell/startup/ProgramParameters.h"
#include "shell/startup/RightsCheck.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/fmRZT0301.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

// Exit statuses of the program (the batch mode's contract).
enum ExitStatus {
    Produced = 0,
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
            userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error,
                                       MessageButtons::Ok);
            throw ProgramEnd(StartupEnded);
        }
        mayRun = true;
    });
    if (!completed)
        throw ProgramEnd(StartupEnded);
    return mayRun;
}

// The desktop program: the start-up sequence with the main window, then
// the window's events until the user confirms the exit. Answers the exit
// status.
int runDesktop(const rzt::ProgramLocation &where)
{
    using namespace rzt;
    GlobalSettings &g = globals();
    ui::WidgetUserInterface widgets;
    setUserInterface(&widgets);
    struct Uninstall
    {
        ~Uninstall() { setUserInterface(nullptr); }
    } uninstall;

    reports::ReportCriteria criteria;
    std::unique_ptr<ui::fmRZT0301> window;
    std::unique_ptr<ui::WidgetPreviewPresenter> previews;
    struct UninstallPreviews
    {
        ~UninstallPreviews() { output::setPreviewPresenter(nullptr); }
    } uninstallPreviews;
    int status = StartupEnded;
    try {
        const bool shown = trap(QStringLiteral("sub_Main"), ShowErrMsg, [&] {
            InitGlobal(kSettingsFileName, where);
            InitMsgDB();
            InitGCNT();
            InitRZT();
            window = std::make_unique<ui::fmRZT0301>(criteria);
            QObject::connect(window.get(), &ui::fmRZT0301::programEnd, qApp,
                             &QCoreApplication::exit, Qt::DirectConnection);
            widgets.setMainWindow(window.get());
            previews = std::make_unique<ui::WidgetPreviewPresenter>(window.get());
            output::setPreviewPresenter(previews.get());
            QString reason;
            if (!SetRight(where.executableName, reason, window.get())) {
                g.gMsg = reason + QStringLiteral("\r\n") + LocalMsg(QStringLiteral("ProgStopRun"));
                userInterface().messageBox(g.gMsg, kProgramTitle, MessageIcon::Error,
                                           MessageButtons::Ok);
                throw ProgramEnd(StartupEnded);
            }
            window->Form_Load();
            ui::PlaceMainWindow(*window);
            window->show();
        });
        if (shown)
            status = QApplication::exec();
    } catch (const ProgramEnd &end) {
        status = end.exitStatus();
    }
    widgets.setMainWindow(nullptr);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // The desktop program needs a display (or QT_QPA_PLATFORM=offscreen);
    // the batch mode and the usage lines do not.
    const bool desktop = argc == 1;
    std::unique_ptr<QCoreApplication> application = desktop
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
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

    if (desktop)
        return runDesktop(where);

    try {
        startUp(where);
    } catch (const rzt::ProgramEnd &end) {
        return end.exitStatus();
    }

    const rzt::GlobalSettings &g = rzt::globals();
    err() << "rzt0301 " << rzt::version::text << ": started for user " << g.gUserID << " (group "
          << g.gGrpID << ", dialect " << g.gDBType << ", today "
          << rzt::DBDateDisp(QDate::currentDate()) << ")" << Qt::endl;
    err() << "rzt0301: the batch mode is not built yet: no report can be run." << Qt::endl;
    return UsageError;
}
