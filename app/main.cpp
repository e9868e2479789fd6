// rzt0301: the head-office revenue reports.
//
//   rzt0301                 the desktop program
//   rzt0301 --launch        the desktop program, with the hand-over done for the user
//   rzt0301 report ID ...   one report in batch mode

#include "BatchMode.h"
#include "Launcher.h"
#include "ProgramHelp.h"
#include "charts/ChartDrawing.h"
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "reports/Session.h"
#include "rzt/Version.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/InstanceGuard.h"
#include "shell/ProgramLocation.h"
#include "shell/QtNotices.h"
#include "shell/UserInterface.h"
#include "startup/ProgramParameters.h"
#include "startup/RightsCheck.h"
#include "ui/QtTranslation.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/fmRZT0301.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QTextStream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <memory>

namespace {

using namespace rzt::batch;

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Ends the program once the window it watches has been painted: the
// start-up benchmark sets RZT_QUIT_WHEN_SHOWN=1 to time the start to the
// shown main window.
class QuitWhenPainted : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

// The desktop program: the start-up sequence with the main window, then
// the window's events until the user confirms the exit. Answers the exit
// status.
int runDesktop(const rzt::ProgramLocation &where, QPointer<QWidget> &shownWindow)
{
    using namespace rzt;
    // Qt's own dialogs (file, printer, questions) in the program's language.
    const ui::QtTranslation qtTexts;
    ui::WidgetUserInterface widgets;
    setUserInterface(&widgets);
    struct Uninstall
    {
        ~Uninstall() { setUserInterface(nullptr); }
    } uninstall;

    // The settings record start-up fills, the windows as the user
    // interface; the preview windows join once the main window is there.
    reports::Session session(globals(), widgets);
    reports::ReportCriteria criteria;
    // The user's last criteria and named sets, in the settings store.
    reports::CriteriaMemory memory;
    std::unique_ptr<ui::fmRZT0301> window;
    std::unique_ptr<ui::WidgetPreviewPresenter> previews;
    QuitWhenPainted quitWhenPainted;
    int status = StartupEnded;
    try {
        const bool shown = trap(QStringLiteral("sub_Main"), ShowErrMsg, [&] {
            InitProgram(where);
            if (!qtTexts.loaded())
                WriteLog(QStringLiteral("Qt's Traditional Chinese texts are missing (%1; Debian "
                                        "package qt6-translations-l10n): its dialogs speak English")
                             .arg(qtTexts.fileName()));
            window = std::make_unique<ui::fmRZT0301>(session, criteria);
            shownWindow = window.get();
            window->setCriteriaMemory(&memory);
            QObject::connect(window.get(), &ui::fmRZT0301::programEnd, qApp,
                             &QCoreApplication::exit, Qt::DirectConnection);
            widgets.setMainWindow(window.get());
            previews = std::make_unique<ui::WidgetPreviewPresenter>(window.get());
            session.setPreviews(*previews);
            RequireRight(where.executableName, window.get());
            window->Form_Load();
            ui::PlaceMainWindow(*window);
            if (qEnvironmentVariableIntValue("RZT_QUIT_WHEN_SHOWN") == 1)
                window->installEventFilter(&quitWhenPainted);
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
#ifdef __GLIBC__
    // Each thread that reads store databases side by side would get a heap
    // of its own, which keeps the pages of the rows it read after the run's
    // thread has freed them; two heaps serve the program's few threads and
    // let the pages and the PDF reuse that memory.
    mallopt(M_ARENA_MAX, 2);
#endif
    // Before anything changes the working folder.
    rzt::makeEnvironmentPathsAbsolute();
    const bool launch = argc == 2 && qstrcmp(argv[1], "--launch") == 0;
    const bool desktop = argc == 1 || launch;
    const bool batch = argc > 1 && qstrcmp(argv[1], "report") == 0;
    // The batch mode draws its documents without a display.
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (batch)
        rzt::quietenPlatformNotices();
    // Charts are drawn through graphics widgets: a batch run that asks for
    // chart pages needs the widgets' application object, offscreen.
    bool charts = false;
    for (int i = 2; batch && i < argc; ++i)
        charts = charts || qstrcmp(argv[i], "--charts") == 0;
    std::unique_ptr<QCoreApplication> application;
    if (desktop || charts)
        application = std::make_unique<QApplication>(argc, argv);
    else if (batch)
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    rzt::charts::installChartPainter();
    QCoreApplication::setApplicationName(QStringLiteral("rzt0301"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(rzt::version::text));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--version")) {
        QTextStream(stdout) << "rzt0301 " << rzt::version::text << Qt::endl;
        return Produced;
    }
    const bool help = args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
    if (help && (args.size() == 1 || batch)) {
        QTextStream(stdout) << programHelp();
        return Produced;
    }
    if (!desktop && !batch) {
        err() << "rzt0301: unknown argument \"" << args.value(0) << "\"" << Qt::endl
              << "usage: rzt0301 [--launch] | rzt0301 report ID [OPTION]... | rzt0301 --version"
              << Qt::endl
              << "Try 'rzt0301 --help'." << Qt::endl;
        return UsageError;
    }

    const rzt::ProgramLocation where = rzt::ProgramLocation::current();

    // The connections close while the database drivers are still loaded.
    struct ConnectionsReleaser
    {
        ~ConnectionsReleaser() { rzt::releaseConnections(); }
    } releaser;

    // Batch runs have no window: several may run beside each other and
    // beside the desktop program.
    if (batch)
        return runBatch(args.mid(1), where);

    // A second copy of the desktop program brings the running one forward
    // and ends. A lock that cannot be taken at all is said, and ends the
    // start.
    rzt::InstanceGuard guard(where.executableName);
    QPointer<QWidget> mainWindow;
    switch (guard.acquire()) {
    case rzt::InstanceGuard::Outcome::Acquired: {
        // From now on: a box of the start-up until the main window is there.
        // Without the socket the program runs all the same.
        guard.listen([&mainWindow] { rzt::ui::bringForward(mainWindow); });
        // The icon of every window of the program, the desktop entry's.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/rzt0301-256.png")));
        if (!launch)
            return runDesktop(where, mainWindow);
        rzt::launcher::Launch handOver;
        if (const std::optional<int> ended = handOver.handOver())
            return *ended;
        const int status = runDesktop(where, mainWindow);
        handOver.startEnded(status);
        return status;
    }
    case rzt::InstanceGuard::Outcome::AnotherCopyRuns:
        // Nothing else to do: the start was not refused.
        if (!guard.callRunningCopy())
            err() << "rzt0301: " << QStringLiteral("程式已在執行中.") << Qt::endl;
        return Produced;
    case rzt::InstanceGuard::Outcome::Failed:
        break;
    }
    const QString message
        = QStringLiteral("無法確認程式是否已在執行, 程式結束.\r\n") + guard.errorString();
    err() << "rzt0301: " << QString(message).replace(QLatin1String("\r\n"), QLatin1String(" "))
          << Qt::endl;
    rzt::ui::WidgetUserInterface().messageBox(message, rzt::kProgramTitle, rzt::MessageIcon::Error,
                                              rzt::MessageButtons::Ok);
    return StartupEnded;
}
