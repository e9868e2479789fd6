// A second start of the desktop program brings the running copy forward.
// The running copy is this test, with the program's lock, its socket and
// windows of its own; the second start is the program itself.

#include "shell/FileLock.h"
#include "shell/InstanceGuard.h"
#include "ui/fmRZT0301.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class SecondStartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString runFolder() const { return m_dir.filePath(QStringLiteral("run")); }

    // Starts the program as a user would while this test holds the lock;
    // answers what it wrote on standard error, once it ended with status 0.
    QByteArray secondStart()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder());
        env.insert(QStringLiteral("RZT_PROGRAM_DIR"), m_dir.filePath(QStringLiteral("BIN")));
        env.insert(QStringLiteral("RZT_SETTINGS_DIR"), m_dir.filePath(QStringLiteral("settings")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(RZT_EXECUTABLE), {});
        if (!second.waitForStarted(10000))
            return "not started";
        // The running copy answers from its event loop.
        const QDeadlineTimer deadline(60000);
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished(10000);
            return "still running";
        }
        if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
            return "ended with " + QByteArray::number(second.exitCode());
        return second.readAllStandardError();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *sub : {"run", "BIN", "DAT", "LOG", "settings"})
            QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(sub)));
        QFile::setPermissions(runFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runFolder()));
    }

    void secondStartBringsTheRunningWindowForward()
    {
        rzt::InstanceGuard guard(QStringLiteral("rzt0301"));
        QCOMPARE(guard.acquire(), rzt::InstanceGuard::Outcome::Acquired);
        QWidget main;
        main.setWindowTitle(QStringLiteral("fmRZT0301"));
        QVERIFY(guard.listen([&main] { rzt::ui::bringForward(&main); }));
        main.show();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        QCOMPARE(secondStart(), QByteArray());
        QTRY_COMPARE(QApplication::activeWindow(), &main);

        // With a dialog the user has to answer first, that dialog comes
        // forward.
        QDialog question(&main);
        question.open();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(secondStart(), QByteArray());
        QTRY_COMPARE(QApplication::activeWindow(), &question);
    }

    // A running copy that does not answer (an older one, or one whose
    // socket could not be made): the second start says so.
    void aRunningCopyThatDoesNotAnswerIsSaid()
    {
        rzt::FileLock lock(rzt::InstanceGuard::lockPath(QStringLiteral("rzt0301")));
        QVERIFY(lock.tryLock());
        QVERIFY(QString::fromUtf8(secondStart()).contains(QStringLiteral("程式已在執行中")));
    }

    void cleanupTestCase() { qunsetenv("XDG_RUNTIME_DIR"); }
};

QTEST_MAIN(SecondStartTest)
#include "SecondStartTest.moc"
