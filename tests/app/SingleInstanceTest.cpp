// The program as its users start it: a second copy started while one runs
// ends at once, silently, and leaves the first one alone.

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

} // namespace
