// The start of the desktop program to its shown main window, against an
// empty Qt Widgets window (rzt_empty_window): whole processes, each ended
// once its window has been painted (the program with RZT_QUIT_WHEN_SHOWN=1).
// The program starts on a demo suite (SQLite head office of 20 stores) with
// a fresh hand-over before each start, as from the menu. On the platform
// of QT_QPA_PLATFORM (offscreen when unset); scripts/bench runs it once
// offscreen and once on xcb under xvfb-run. Goal: at most 2.
//
//     scripts/bench startup

#include "Harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace rzt::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        ? QStringLiteral("offscreen")
        : qEnvironmentVariable("QT_QPA_PLATFORM");
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString suite = dir.filePath(QStringLiteral("suite"));
    const QString settings = dir.filePath(QStringLiteral("settings/settings.ini"));
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QProcess demo;
        demo.start(QStringLiteral(RZT_DEMO_EXE),
                   {suite, QStringLiteral("--stores"), QStringLiteral("20"),
                    QStringLiteral("--days"), QStringLiteral("31"), QStringLiteral("--provider"),
                    QStringLiteral("sqlite"), QStringLiteral("--settings"), settings});
        if (!demo.waitForFinished(600000) || demo.exitCode() != 0)
            fail(QStringLiteral("rzt-demo failed: ")
                 + QString::fromUtf8(demo.readAllStandardError()));
    }
    QByteArray handedOver;
    {
        QFile file(settings);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no settings store"));
        handedOver = file.readAll();
    }
    const std::map<QString, QString> environment {
        {QStringLiteral("QT_QPA_PLATFORM"), platform},
        {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run"))},
    };

    Process program;
    program.program = QStringLiteral(RZT_EXECUTABLE);
    program.environment = environment;
    program.environment[QStringLiteral("RZT_PROGRAM_DIR")] = suite + QStringLiteral("/BIN");
    program.environment[QStringLiteral("RZT_SETTINGS_DIR")]
        = dir.filePath(QStringLiteral("settings"));
    program.environment[QStringLiteral("RZT_QUIT_WHEN_SHOWN")] = QStringLiteral("1");
    Process empty;
    empty.program = QStringLiteral(RZT_EMPTY_WINDOW_EXE);
    empty.environment = environment;

    Measure measure;
    measure.name = QStringLiteral("start-up to the shown main window, %1").arg(platform);
    measure.program = {QStringLiteral("rzt0301"), {program}, [&] {
                           // Every start consumes the hand-over, as from the menu.
                           QFile file(settings);
                           if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                               || file.write(handedOver) != handedOver.size())
                               fail(QStringLiteral("cannot write the settings store"));
                       }};
    measure.floor = {QStringLiteral("empty QMainWindow"), {empty}, {}};
    measure.goal = Goal::Time;
    measure.goalRatio = 2;
    run(measure);
    return 0;
}
