// Starting from the menu program's hand-over: folders given relative in the
// environment mean the same folders to rzt-handoff and to the program it
// starts, and one hand-over starts one program, however close together two
// starts come.

#include "BatchSuite.h"

#include "shell/SettingsStore.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rzt::test::BatchSuite;

constexpr int kTimeoutMs = 180000;

QString menuConnection(const BatchSuite &suite)
{
    return rzt::SettingsStore(suite.path(QStringLiteral("settings/settings.ini")))
        .read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"));
}

TEST(BatchStartTest, RelativeFoldersMeanTheSameThroughRztHandoff)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    QProcessEnvironment env = suite.environment();
    env.insert(QStringLiteral("RZT_SETTINGS_DIR"), QStringLiteral("settings"));
    env.insert(QStringLiteral("RZT_PROGRAM_DIR"), QStringLiteral("suite/BIN"));
    env.remove(QStringLiteral("RZT_DB_PASSWORD"));

    QProcess process;
    process.setWorkingDirectory(suite.path(QStringLiteral(".")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RZT_HANDOFF_EXE),
                  {QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("--group"),
                   QStringLiteral("ADMIN"), QStringLiteral("--menu"), menuConnection(suite),
                   QStringLiteral("--connection"), suite.headOffice(), QStringLiteral("--"),
                   QStringLiteral(RZT_EXECUTABLE), QStringLiteral("report"), QStringLiteral("F"),
                   QStringLiteral("--stores"), QStringLiteral("all"), QStringLiteral("--csv"),
                   QStringLiteral("out/f.csv")});
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(kTimeoutMs));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(suite.output(QStringLiteral("f.csv"))));
}

// Two programs started at the same moment after one hand-over: exactly one
// gets past the rights check (and stops at its own criteria check, status
// 3), the other finds the hand-over used (status 5). Many times, since the
// two starts race.
TEST(BatchStartTest, OneHandOverStartsOneProgram)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(suite.handOff(suite.headOffice()));
        QProcess starts[2];
        for (QProcess &start : starts) {
            start.setProcessEnvironment(suite.environment());
            // No store chosen: past the rights check the run stops at once.
            start.start(QStringLiteral(RZT_EXECUTABLE),
                        {QStringLiteral("report"), QStringLiteral("F"), QStringLiteral("--from"),
                         QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                         QStringLiteral("2024/03/31"), QStringLiteral("--csv"),
                         suite.output(QStringLiteral("f.csv"))});
            start.closeWriteChannel();
        }
        QList<int> statuses;
        for (QProcess &start : starts) {
            ASSERT_TRUE(start.waitForFinished(kTimeoutMs));
            ASSERT_EQ(start.exitStatus(), QProcess::NormalExit);
            statuses << start.exitCode();
        }
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, (QList<int> {3, 5})) << "round " << round;
    }
}

} // namespace
