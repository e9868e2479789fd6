// The program as its users start it: a second copy started while one runs
// ends at once without a word and leaves the first one running (which
// comes forward: SecondStartTest).

#include "shell/FileLock.h"
#include "shell/InstanceGuard.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QProcessEnvironment environmentFor(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A lock folder, suite and settings store of the test's own.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("RZT_PROGRAM_DIR"), dir.filePath(QStringLiteral("BIN")));
    env.insert(QStringLiteral("RZT_SETTINGS_DIR"), dir.filePath(QStringLiteral("settings")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(SingleInstance, SecondCopyEndsSilentlyWhileTheFirstRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *sub : {"run", "BIN", "DAT", "LOG"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
    // A runtime folder must be private, or Qt warns about it.
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The first copy finds no message catalogue in its empty suite and
    // waits at that box: it is running, holding its lock.
    QProcess first;
    first.setProcessEnvironment(environmentFor(dir));
    first.start(QStringLiteral(RZT_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("run"))));
    const QString lock = rzt::InstanceGuard::lockPath(QStringLiteral("rzt0301"));
    qunsetenv("XDG_RUNTIME_DIR");
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(lock) && !deadline.hasExpired() && first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(lock)) << "the first copy never took its lock";

    QProcess second;
    second.setProcessEnvironment(environmentFor(dir));
    second.start(QStringLiteral(RZT_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardError(), QByteArray());
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
}

// Without a runtime folder (su, cron, some remote sessions) the lock is in
// the user's cache: a lock that another user holds at the old place in the
// temporary folder no longer ends the start.
TEST(SingleInstance, ALockHeldAtTheOldPlaceInTheTemporaryFolderDoesNotStopTheStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *sub : {"home", "tmp", "BIN", "DAT", "LOG"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
    QProcessEnvironment env = environmentFor(dir);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    rzt::FileLock oldPlace(dir.filePath(QStringLiteral("tmp/rzt0301-%1.lock").arg(::geteuid())));
    ASSERT_TRUE(oldPlace.tryLock());
    const QString lock
        = dir.filePath(QStringLiteral("home/.cache/qm-suite/run/rzt0301-%1.lock").arg(::geteuid()));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(RZT_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(lock) && !deadline.hasExpired() && program.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(lock)) << "the program never took its lock";
    EXPECT_EQ(program.state(), QProcess::Running) << program.exitCode();
    program.kill();
    program.waitForFinished(10000);
}

// A lock that cannot be taken for another reason than a running copy (here
// a lock folder that others may enter) is said, not taken for a second copy.
TEST(SingleInstance, ALockThatCannotBeTakenIsSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *sub : {"home/.cache/qm-suite/run", "tmp", "BIN", "DAT", "LOG"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
    const QString folder = dir.filePath(QStringLiteral("home/.cache/qm-suite/run"));
    ASSERT_TRUE(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
    QProcessEnvironment env = environmentFor(dir);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    // Without a runtime folder Qt makes one in the temporary folder.
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));

    // It says so on standard error, then waits at its error box.
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(RZT_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray said;
    QDeadlineTimer deadline(60000);
    // Qt may warn first (a runtime folder it had to make), so read until the
    // folder is named or the program has ended.
    while (!QString::fromUtf8(said).contains(folder) && !deadline.hasExpired()
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        said += program.readAllStandardError();
    }
    if (program.state() == QProcess::Running) {
        program.kill();
        program.waitForFinished(10000);
    } else {
        EXPECT_NE(program.exitCode(), 0);
    }
    said += program.readAllStandardError();
    EXPECT_TRUE(QString::fromUtf8(said).contains(folder)) << said.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
