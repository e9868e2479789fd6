// Store databases read side by side: stopped while stores wait for files
// other connections hold locked, the reader throws RunCancelled at once,
// its workers end and are joined, and nothing they met reaches the logs.

#include "db/StoreReader.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "shell/GlobalSettings.h"

#include "DbTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// The threads of this process.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Answers no at the turn of a store once the stores it names are all
// awaited at once.
class StoppingUi : public test::RecordingUserInterface
{
public:
    QString stopAt;
    QStringList stopWhenAwaited;
    QList<RunProgress> told;

    bool progress(const RunProgress &progress) override
    {
        told << progress;
        if (progress.storesDone < 0 || progress.store != stopAt)
            return true;
        for (const QString &store : std::as_const(stopWhenAwaited)) {
            if (!progress.awaited.contains(store))
                return true;
        }
        return false;
    }
};

class StoreReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::openSqliteHeadOffice(suite.path(QStringLiteral("DAT/HQ.db")));
        globals().gCnn->execute(
            QStringLiteral("insert into id_apsys (APID, ADOCntStr, DBPWD) values ('AP01', %1, '')")
                .arg(QuotStr(QStringLiteral("Provider=SQLite;Data Source=")
                             + suite.path(QStringLiteral("DAT/STORE_[DBNAME].db")))));
        for (const char *store : {"S01", "S02", "S03"}) {
            const QString id = QLatin1String(store);
            globals().gCnn->execute(
                QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                               "values ('%1', '%1', '01', %2, 'C%2')")
                    .arg(id, id.mid(1)));
            const QString path = suite.path(QStringLiteral("DAT/STORE_C%1.db").arg(id.mid(1)));
            test::makeSqliteFile(path,
                                 db::schemaScript(QStringLiteral("store"), db::Backend::Sqlite));
            db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
            cnn.open();
            cnn.execute(
                QStringLiteral("insert into INVOICE (InvNo, InvDate, FileDate, OPDate, POSID, "
                               "InvAmt, Remark, UserID, DelMark) values ('%1', "
                               "'2006/03/01 00:00:00', '2006/03/01 10:00:00', "
                               "'2006/03/01 00:00:00', '01', 105, '現金', 'A001', 'N')")
                    .arg(id));
            paths << path;
        }
    }

    test::SuiteFolder suite;
    QStringList paths;
};

TEST_F(StoreReaderTest, CancelWhileStoresWaitJoinsTheWorkersAndLogsNothing)
{
    // S02 and S03 are held locked by other connections: their workers wait.
    std::vector<std::unique_ptr<db::Connection>> locks;
    for (const QString &path : paths.mid(1)) {
        locks.push_back(std::make_unique<db::Connection>(
            QStringLiteral("Provider=SQLite;Data Source=") + path));
        locks.back()->open();
        locks.back()->execute(QStringLiteral("begin exclusive"));
    }
    StoppingUi ui;
    ui.stopAt = QStringLiteral("S02");
    ui.stopWhenAwaited = {QStringLiteral("S02"), QStringLiteral("S03")};
    const int threadsBefore = threadCount();
    {
        db::StoreReader reader(
            {{QStringLiteral("S01"), {}}, {QStringLiteral("S02"), {}}, {QStringLiteral("S03"), {}}},
            [](const db::Connection &) { return QStringLiteral("select InvNo from INVOICE"); },
            {QStringLiteral("InvNo")}, 8);
        RunProgress progress;
        progress.steps = 3;
        const db::StoreRows first = reader.next(ui, progress);
        ASSERT_TRUE(first.opened) << first.errorText.toStdString();
        ASSERT_EQ(first.rows.rowCount(), 1);
        ASSERT_EQ(first.rows.columnCount(), 1);
        EXPECT_EQ(first.rows.text(0, 0), QStringLiteral("S01"));
        EXPECT_THROW(reader.next(ui, progress), RunCancelled);
    }
    EXPECT_EQ(threadCount(), threadsBefore);
    // Told while waiting: S01 done, S02 (whose turn it was) and S03 awaited.
    ASSERT_FALSE(ui.told.isEmpty());
    EXPECT_EQ(ui.told.last().store, QStringLiteral("S02"));
    EXPECT_EQ(ui.told.last().storesDone, 1);
    EXPECT_EQ(ui.told.last().awaited, (QStringList {QStringLiteral("S02"), QStringLiteral("S03")}));
    // The waits the run stopped log nothing: no retry, no failed connection.
    EXPECT_EQ(suite.activityLog(), QString());
    EXPECT_EQ(suite.errorLog(), QString());
}

TEST_F(StoreReaderTest, ConnectionsFromTheSettingsFile)
{
    const struct
    {
        const char *value;
        int connections;
    } cases[]
        = {{"", 8}, {"1", 1}, {"3", 3}, {" 12 ", 12}, {"0", 8}, {"-2", 8}, {"x", 8}, {"500", 64}};
    for (const auto &c : cases) {
        suite.writeIni(QStringLiteral("StoreConnections=") + QLatin1String(c.value));
        EXPECT_EQ(db::StoreReader::configuredConnections(), c.connections) << c.value;
    }
}

} // namespace
