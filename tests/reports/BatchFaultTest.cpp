// Faults from outside during a batch run: the head-office server going away
// in the middle of a report, a failed statement that a report would go on
// after, a head-office file that is not there, and a LOG folder that takes
// nothing. The user is told (exit status, message), the error log holds one
// entry when it can be written, and what was on disk before stays as it
// was.

#include "BatchSuite.h"
#include "DbTestSupport.h"
#include "ServerRelay.h"
#include "StoreFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;
using rzt::test::ServerRelay;
using rzt::test::readAll;
using rzt::test::writeAll;

int errorEntries(const QString &log)
{
    return static_cast<int>(log.count(QStringLiteral("**記錄時間 - ")));
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

// Report F, E or D over a thousand stores: F sends a statement per store; E
// two per store, read ahead on a second session; D four per store, each of
// which it would go on after when it failed.
QStringList report(const char *id, const QString &stores, const QString &csv)
{
    return {QLatin1String(id),
            QStringLiteral("--from"),
            QStringLiteral("2024/03/01"),
            QStringLiteral("--to"),
            QStringLiteral("2024/03/02"),
            QStringLiteral("--stores"),
            stores,
            QStringLiteral("--csv"),
            csv};
}

QString fillStores(BatchSuite &suite)
{
    QStringList codes;
    QStringList rows;
    for (int i = 1; i <= 1000; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        codes << code;
        rows << QStringLiteral("('%1', '分店%1', '01', %2, '%1')").arg(code).arg(i);
    }
    suite.execute({
        QStringLiteral("delete from Store"),
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values ")
            + rows.join(QLatin1String(", ")),
    });
    return codes.join(QLatin1Char(','));
}

TEST(BatchFaultTest, ServerStoppingMidReportFailsTheRunAndKeepsThePreviousOutput)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    ServerRelay relay(server->port.toInt());
    ASSERT_GT(relay.port(), 0);
    const rzt::test::PgServer throughRelay = server->through(relay.port());

    BatchSuite suite;
    BatchSuite::Options options;
    options.postgres = throughRelay.qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    const QString stores = fillStores(suite);
    suite.execute({QStringLiteral("delete from shift"),
                   QStringLiteral("insert into shift (ShiftID, ShiftName) values ('1', '早班')"),
                   QStringLiteral("insert into possum (StoreID, OPDate, ShiftID, SalesNet) "
                                  "values ('S0001', '2024/03/01 00:00:00', '1', 10)")});
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});

    for (const auto &[id, way] :
         {std::pair {"F", "libpq"}, std::pair {"E", "libpq"}, std::pair {"D", "libpq"},
          std::pair {"F", "ODBC"}, std::pair {"E", "ODBC"}, std::pair {"D", "ODBC"}}) {
        SCOPED_TRACE(std::string(id) + " through " + way);
        ASSERT_TRUE(suite.handOff(QLatin1String(way) == QLatin1String("ODBC")
                                      ? throughRelay.odbcString(schema.name())
                                      : throughRelay.qpsqlString(schema.name())));
        const QString csv = suite.output(QStringLiteral("stores.csv"));
        QFile::remove(csv);
        const qint64 before = relay.serverBytes();
        const BatchRun full = suite.run(report(id, stores, csv));
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const QByteArray previous = readAll(csv);
        ASSERT_FALSE(previous.isEmpty());
        const qint64 runBytes = relay.serverBytes() - before;

        // The server stops halfway through the statements of the next run.
        const int entriesBefore = errorEntries(suite.errorLog());
        relay.stopAfter(runBytes / 2);
        const BatchRun cut = suite.run(report(id, stores, csv));
        EXPECT_TRUE(relay.stopped());
        EXPECT_EQ(cut.exitCode, 4) << cut.err.toStdString();
        EXPECT_FALSE(cut.saidOnStdout(QStringLiteral("wrote"))) << cut.out.toStdString();
        EXPECT_EQ(readAll(csv), previous);
        EXPECT_EQ(folderEntries(QFileInfo(csv).absolutePath()),
                  QStringList {QFileInfo(csv).fileName()});
        EXPECT_EQ(errorEntries(suite.errorLog()), entriesBefore + 1)
            << suite.errorLog().toStdString();

        // Back again: the next run produces the report.
        relay.restart();
        const BatchRun again = suite.run(report(id, stores, csv));
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(readAll(csv), previous);
    }
}

// Reports H and MVP read each store's company number and the connection
// template from the head office before they open the store's database: the
// server stopping there fails the run, instead of leaving store after store
// out of a report that ends with exit status 0.
TEST(BatchFaultTest, ServerStoppingWhileStoresAreOpenedFailsTheRun)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    ServerRelay relay(server->port.toInt());
    ASSERT_GT(relay.port(), 0);
    const rzt::test::PgServer throughRelay = server->through(relay.port());

    BatchSuite suite;
    BatchSuite::Options options;
    options.postgres = throughRelay.qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    // Two hundred stores with one database between them.
    const rzt::test::StoreFixture fixture(suite);
    QStringList codes;
    QStringList stores;
    for (int i = 1; i <= 200; ++i) {
        codes << QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        stores << codes.last() + QStringLiteral(":C01");
    }
    fixture.setStores(stores);
    fixture.writeDatabase(
        QStringLiteral("C01"),
        {QStringLiteral("insert into INVOICE (InvNo, InvDate, FileDate, OPDate, StoreID, POSID, "
                        "InvAmt, BNo, Remark, UserID, DelMark) values ('AB00000001', "
                        "'2024/03/01 00:00:00', '2024/03/01 08:30:00', '2024/03/01 00:00:00', "
                        "'S01', '01', 1050, '', '現金', 'A001', 'N')"),
         QStringLiteral("insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, ItemCode, "
                        "Price, Remark) values ('2024/03/01 00:00:00', '0007', 1, '10:00:00', "
                        "'離線核銷', 85, 'MVP9')")});

    for (const auto &[id, way] : {std::pair {"H", "libpq"}, std::pair {"MVP", "libpq"},
                                  std::pair {"H", "ODBC"}, std::pair {"MVP", "ODBC"}}) {
        SCOPED_TRACE(std::string(id) + " through " + way);
        ASSERT_TRUE(suite.handOff(QLatin1String(way) == QLatin1String("ODBC")
                                      ? throughRelay.odbcString(schema.name())
                                      : throughRelay.qpsqlString(schema.name())));
        const QString csv = suite.output(QStringLiteral("stores.csv"));
        QFile::remove(csv);
        const qint64 before = relay.serverBytes();
        const BatchRun full = suite.run(report(id, codes.join(u','), csv));
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const QByteArray previous = readAll(csv);
        ASSERT_EQ(suite.csvLines(csv).size(), QLatin1String(id) == QLatin1String("H") ? 202 : 203);
        const qint64 runBytes = relay.serverBytes() - before;

        const int entriesBefore = errorEntries(suite.errorLog());
        relay.stopAfter(runBytes / 2);
        const BatchRun cut = suite.run(report(id, codes.join(u','), csv));
        EXPECT_TRUE(relay.stopped());
        EXPECT_EQ(cut.exitCode, 4) << cut.err.toStdString();
        EXPECT_FALSE(cut.saidOnStdout(QStringLiteral("wrote"))) << cut.out.toStdString();
        EXPECT_EQ(readAll(csv), previous);
        EXPECT_EQ(folderEntries(QFileInfo(csv).absolutePath()),
                  QStringList {QFileInfo(csv).fileName()});
        EXPECT_EQ(errorEntries(suite.errorLog()), entriesBefore + 1)
            << suite.errorLog().toStdString();

        relay.restart();
        const BatchRun again = suite.run(report(id, codes.join(u','), csv));
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(readAll(csv), previous);
    }
}

// Where a report goes on after a failed statement (D's department figures,
// A's optional columns, E's list of shifts), its document would look whole:
// the batch run names the failure, exits with 4 and replaces nothing.
TEST(BatchFaultTest, AFailureTheReportGoesOnAfterFailsTheRun)
{
    const struct
    {
        const char *report;
        const char *table; // dropped before the second run
        const char *label; // of the failure named on standard error
    } cases[] = {
        {"D", "kptypesum", "fmQM0306_CalcDayKPType"},
        {"A", "xxPARAM", "getParamValue"},
        {"E", "shift", "LoadFG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        BatchSuite suite;
        ASSERT_TRUE(suite.create());
        suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
        const QString csv = suite.output(QStringLiteral("report.csv"));
        const QStringList arguments = report(c.report, QStringLiteral("all"), csv);
        const BatchRun full = suite.run(arguments);
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const QByteArray previous = readAll(csv);

        suite.execute({QStringLiteral("drop table %1").arg(QLatin1String(c.table))});
        const BatchRun failed = suite.run(arguments);
        EXPECT_EQ(failed.exitCode, 4) << failed.err.toStdString();
        EXPECT_TRUE(
            failed.saidOnStderr(QStringLiteral("failure in %1").arg(QLatin1String(c.label))))
            << failed.err.toStdString();
        EXPECT_FALSE(failed.saidOnStdout(QStringLiteral("wrote"))) << failed.out.toStdString();
        EXPECT_EQ(readAll(csv), previous);
    }
}

// A head-office database file that is not there ends the start-up as an
// unreachable server does; it is not made anew and empty.
TEST(BatchFaultTest, AMissingHeadOfficeFileEndsTheStartUp)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    const QString headOffice = suite.path(QStringLiteral("suite/DAT/HQ.db"));
    ASSERT_TRUE(QFile::remove(headOffice));
    const BatchRun run
        = suite.run(report("F", QStringLiteral("all"), suite.output(QStringLiteral("f.csv"))));
    EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("連線失敗!"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(headOffice));
}

TEST(BatchFaultTest, ALogFolderThatTakesNothingStillLetsTheMessageThrough)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    const QString ini = suite.path(QStringLiteral("suite/DAT/IDPARAM.INI"));
    const QString log = suite.path(QStringLiteral("suite/LOG"));
    const QString errorLog = log + QStringLiteral("/rzt0301.ERR");
    // A damaged settings file: the run says so and goes on with the defaults.
    QByteArray damaged(512, '\0');
    damaged.replace(0, 8, "\x89PNG\r\n\x1a\n");
    const QStringList arguments {QStringLiteral("F"),          QStringLiteral("--from"),
                                 QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                 QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                 QStringLiteral("all"),        QStringLiteral("--csv"),
                                 suite.output(QStringLiteral("f.csv"))};
    const QString said = QStringLiteral("IDPARAM.INI is not used: it is not a text file");

    writeAll(ini, damaged);
    const BatchRun baseline = suite.run(arguments);
    ASSERT_TRUE(baseline.saidOnStderr(said)) << baseline.err.toStdString();
    ASSERT_EQ(errorEntries(suite.errorLog()), 1);
    const QByteArray fullLog
        = QByteArray(64 * 1024 - readAll(errorLog).size(), 'x') + readAll(errorLog);

    const auto noFolder = [&] { QDir(log).removeRecursively(); };
    const auto fileInItsPlace = [&] {
        // What stops root too: the folder's name taken by a file.
        QDir(log).removeRecursively();
        writeAll(log, "not a folder\n");
    };
    const auto full = [&] {
        QFile::remove(log);
        QDir().mkpath(log);
        writeAll(errorLog, fullLog);
    };
    const struct
    {
        const char *name;
        std::function<void()> prepare;
        qint64 fileSizeLimit;
        std::function<bool()> leftAsItWas;
    } cases[] = {
        {"LOG missing", noFolder, 0, [&] { return !QFileInfo::exists(log); }},
        {"LOG is a file", fileInItsPlace, 0,
         [&] { return readAll(log) == QByteArray("not a folder\n"); }},
        // No part of an entry in the full log.
        {"LOG's file system full", full, fullLog.size(),
         [&] { return readAll(errorLog) == fullLog; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        writeAll(ini, damaged);
        const BatchRun run = suite.run(arguments, c.fileSizeLimit);
        EXPECT_EQ(run.exitCode, baseline.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.saidOnStderr(said)) << run.err.toStdString();
        EXPECT_TRUE(c.leftAsItWas());
    }
}

} // namespace
