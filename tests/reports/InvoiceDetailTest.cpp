// Report H through the batch mode: the invoice lines of the head office and
// of each store's own database, on SQLite files natively and through the
// desktop database provider, and on a store database on PostgreSQL; the
// checks; a NULL amount; unreachable stores, whose files are never made.

#include "BatchSuite.h"
#include "DbTestSupport.h"
#include "ServerRelay.h"
#include "StoreFixture.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;
using rzt::test::StoreFixture;

const QString kColumns = QStringLiteral(
    "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, StoreID, POSID, InvAmt, BNo, Remark, "
    "UserID, DelMark) values ");

// An unredeemed MVP ticket of 3 March 2024, for a store's OrderI.
const QString kMvpTicket = QStringLiteral(
    "insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, ItemCode, Price, Remark) "
    "values ('2024/03/03 00:00:00', '0007', 1, '10:00:00', '離線核銷', 85, 'MVP9')");

// Store S01: the edge cases of the values, inserted out of print order
// (register, invoice date, invoice number), and invoices on either side of
// March 2024. S02 sells nothing in March.
const QStringList kStoreS01 = {
    kColumns
        + QStringLiteral(
            "('AB00000003', '2024/03/01 00:00:00', '2024/03/01 09:05:59', '2024/03/01 00:00:00', "
            "'S01', '02', 100, '', '現金', 'B0023', 'N'), "
            "('AB00000006', '2024/03/01 00:00:00', '2024/03/01 09:10:00', '2024/03/01 00:00:00', "
            "'S01', '02', 100, '', '禮券#2;x', 'A001', 'N'), "
            "('AB00000001', '2024/03/01 00:00:00', '2024/03/01 08:30:00', '2024/03/01 00:00:00', "
            "'S01', '01', 1050, '12345678', 'C/4123456789012345', 'CASHIER', 'N'), "
            "('AB00000004', '2024/03/31 00:00:00', '2024/03/31 00:00:00', '2024/03/31 00:00:00', "
            "'S01', '01', -30, NULL, 'C/12', 'A001', 'Y'), "
            "('AA00000009', '2024/03/02 00:00:00', '2024/03/02 12:00:00', '2024/03/02 00:00:00', "
            "'S01', '01', 10.5, NULL, 'C/12', 'A001', 'Y'), "
            "('AB00000002', '2024/03/01 00:00:00', '2024/03/01 08:31:00', '2024/03/01 00:00:00', "
            "'S01', '01', 1050.6, '', 'c/1234567', 'C15', NULL), "
            "('AB00000000', '2024/02/29 00:00:00', '2024/02/29 10:00:00', '2024/02/29 00:00:00', "
            "'S01', '01', 77, '', '現金', 'A001', 'N'), "
            "('AB00000005', '2024/04/01 00:00:00', '2024/04/01 10:00:00', '2024/04/01 00:00:00', "
            "'S01', '01', 77, '', '現金', 'A001', 'N')"),
};
const QStringList kStoreS02 = {
    kColumns
        + QStringLiteral(
            "('BB00000001', '2024/04/02 00:00:00', '2024/04/02 10:00:00', '2024/04/02 00:00:00', "
            "'S02', '01', 500, '', '現金', 'A001', 'N')"),
};
const QStringList kHeadOffice = {
    QStringLiteral("delete from INVOICE"),
    kColumns
        + QStringLiteral(
            "('ZZ00000001', '2024/03/05 00:00:00', '2024/03/05 14:00:00', '2024/03/05 00:00:00', "
            "'RZT', '01', 6800, '87654321', '匯款', 'HQSALES1', 'N')"),
};

const QString kHeading = QStringLiteral("查詢日期:2024/03/01 - 2024/03/31,,,,,,,,,,,,");
const QString kTitles = QStringLiteral(
    "發票號碼,日期,銷售額,稅額,總計,房號,統一編號,結帳別,信用卡號,經手人,狀態,分店別,");
const QString kHeadOfficeLine
    = QStringLiteral("ZZ00000001,2024/03/05 14:00,6476,324,6800,,87654321,匯款,,HQSALE,N,RZT,");
const QStringList kS01Lines = {
    // A card and its 16 digits; 1050 holds a tax of 50; the clerk cut to 6.
    QStringLiteral("AB00000001,2024/03/01 08:30,1000,50,1050,,12345678,信用卡,4123456789012345,"
                   "CASHIE,N,S01,"),
    // Only "C/" marks a card; 1050.6 / 21 = 50.03, tax 50.
    QStringLiteral("AB00000002,2024/03/01 08:31,1000.6,50,1050.6,,,c/1234567,,C15,,S01,"),
    // "C/12": a card without its number; 10.5 holds exactly half a unit of
    // tax, which goes up to 1.
    QStringLiteral("AA00000009,2024/03/02 12:00,9.5,1,10.5,,,信用卡,,A001,Y,S01,"),
    // A return: floor(-30 / 21 + 0.5) = -1; midnight keeps its time.
    QStringLiteral("AB00000004,2024/03/31 00:00,-29,-1,-30,,,信用卡,,A001,Y,S01,"),
    // The second register after the first; a cash note stays as it is;
    // 100 holds 5.
    QStringLiteral("AB00000003,2024/03/01 09:05,95,5,100,,,現金,,B0023,N,S01,"),
    // The table's separators in a note keep their place as full-width
    // characters, so that the cells stay in their columns.
    QStringLiteral("AB00000006,2024/03/01 09:10,95,5,100,,,禮券＃2；x,,A001,N,S01,"),
};

const QStringList kMarch = {QStringLiteral("--from"), QStringLiteral("2024/03/01"),
                            QStringLiteral("--to"), QStringLiteral("2024/03/31")};

class InvoiceDetailTest : public ::testing::TestWithParam<const char *>
{
};

// "sqlite" reads the files natively; "jet" through the desktop database
// provider, whose statements carry #...# date literals.
TEST_P(InvoiceDetailTest, HeadOfficeFirstThenEachStoreInPrintOrder)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.provider = QLatin1String(GetParam());
    ASSERT_TRUE(suite.create(options));
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01"), QStringLiteral("S02:C02")});
    stores.writeDatabase(QStringLiteral("C01"), kStoreS01);
    stores.writeDatabase(QStringLiteral("C02"), kStoreS02);
    suite.execute(kHeadOffice);

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const QString pdf = suite.output(QStringLiteral("h.pdf"));
    const BatchRun run
        = suite.run(QStringList {QStringLiteral("h")} + kMarch
                    + QStringList {QStringLiteral("--stores"), QStringLiteral("S01,S02"),
                                   QStringLiteral("--with-head-office"), QStringLiteral("--csv"),
                                   csv, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles, kHeadOfficeLine}) + kS01Lines);
    EXPECT_TRUE(stores.activityLog().contains(QStringLiteral("S02沒有資料:2024/03/01-2024/03/31")))
        << stores.activityLog().toStdString();

    // The list's pages carry its title and their number, nothing more.
    const QString text = rzt::test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("AA00000009"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("收銀機發票明細表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("頁次:1/1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("程式編號:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("列印時間:"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Providers, InvoiceDetailTest, ::testing::Values("sqlite", "jet"));

TEST(InvoiceDetailChecksTest, ChecksNoStoreAndANullAmount)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01"), QStringLiteral("S02:C02")});
    stores.writeDatabase(QStringLiteral("C01"), kStoreS01);
    stores.writeDatabase(
        QStringLiteral("C02"),
        {kColumns
         + QStringLiteral("('BB00000001', '2024/03/02 00:00:00', '2024/03/02 10:00:00', "
                          "'2024/03/02 00:00:00', 'S02', '01', NULL, '', '現金', 'A001', 'N')")});
    suite.execute(kHeadOffice);

    struct Case
    {
        const char *what;
        QStringList arguments; // after "report H --csv FILE"
        int exitCode;
        QString message; // on standard error; "" for none
        std::optional<QStringList> lines; // the CSV file; nothing when none is written
    };
    const std::vector<Case> cases = {
        {"end date before the begin date",
         {QStringLiteral("--from"), QStringLiteral("2024/03/02"), QStringLiteral("--to"),
          QStringLiteral("2024/03/01"), QStringLiteral("--stores"), QStringLiteral("S01")},
         3,
         QStringLiteral("結束日期比開始日期大, 請檢查"),
         std::nullopt},
        {"equal dates",
         {QStringLiteral("--from"), QStringLiteral("2024/03/02"), QStringLiteral("--to"),
          QStringLiteral("2024/03/02"), QStringLiteral("--stores"), QStringLiteral("S01")},
         0,
         QString(),
         QStringList {QStringLiteral("查詢日期:2024/03/02 - 2024/03/02,,,,,,,,,,,,"), kTitles,
                      kS01Lines.at(2)}},
        {"no store, without the head office: the heading and the titles", kMarch, 3,
         QStringLiteral("請先選擇要查詢的分店"), QStringList {kHeading, kTitles}},
        {"no store, with the head office: its invoices",
         kMarch + QStringList {QStringLiteral("--with-head-office")}, 3,
         QStringLiteral("請先選擇要查詢的分店"), QStringList {kHeading, kTitles, kHeadOfficeLine}},
        {"a NULL amount ends the list",
         kMarch + QStringList {QStringLiteral("--stores"), QStringLiteral("S01,S02")}, 4, QString(),
         std::nullopt},
    };
    const QString csv = suite.output(QStringLiteral("h.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(csv);
        const BatchRun run = suite.run(
            QStringList {QStringLiteral("H"), QStringLiteral("--csv"), csv} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(run.saidOnStderr(c.message)) << run.err.toStdString();
        }
        if (c.lines) {
            EXPECT_EQ(suite.csvLines(csv), *c.lines);
        } else {
            EXPECT_FALSE(QFile::exists(csv));
        }
    }
    EXPECT_TRUE(suite.errorLog().contains(QStringLiteral("fmQM0214_PrintINVDetailList3")))
        << suite.errorLog().toStdString();
}

// Unreachable stores: H logs why and lists the others, the MVP report
// leaves them out without a log line; both name them at the end and exit
// with 6. Neither makes a file for a missing database, nor tries a file
// again that is missing or no database, and the store password shows
// nowhere.
TEST(StoreDatabasesTest, UnreachableStoresAreLeftOutAndNeverCreated)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    const QString password = QStringLiteral("Sx9-kept-secret");
    stores.setStorePassword(password);
    stores.setStores({QStringLiteral("S01:C01"), QStringLiteral("S03:C03"),
                      QStringLiteral("S04:C04"), QStringLiteral("S05:C05")});
    stores.writeDatabase(
        QStringLiteral("C01"),
        kStoreS01 + QStringList {kMvpTicket});
    struct Unreachable
    {
        const char *what;
        QString store;
        QString company;
        QByteArray content; // of its database file
        bool readable;
    };
    const std::vector<Unreachable> unreachable = {
        {"missing file", QStringLiteral("S03"), QStringLiteral("C03"), {}, true},
        {"not a database", QStringLiteral("S04"), QStringLiteral("C04"), "plain text\n", true},
        // Unreadable for anyone but root, to whom it is no database either.
        {"unreadable", QStringLiteral("S05"), QStringLiteral("C05"), "SQLite format 3", false},
    };
    for (const Unreachable &u : unreachable) {
        if (u.content.isEmpty())
            continue;
        const QString path = stores.databasePath(u.company);
        rzt::test::writeAll(path, u.content);
        if (!u.readable)
            QFile::setPermissions(path, QFileDevice::WriteOwner);
    }

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const BatchRun h = suite.run(QStringList {QStringLiteral("H")} + kMarch
                                 + QStringList {QStringLiteral("--stores"),
                                                QStringLiteral("S03,S01,S04,S05"),
                                                QStringLiteral("--csv"), csv});
    ASSERT_EQ(h.exitCode, 6) << h.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles}) + kS01Lines);
    for (const char *store : {"S03", "S04", "S05"})
        EXPECT_TRUE(h.saidOnStderr(QStringLiteral("store %1 left out").arg(QLatin1String(store))))
            << store << '\n'
            << h.err.toStdString();
    EXPECT_TRUE(h.saidOnStdout(QStringLiteral("wrote ") + csv)) << h.out.toStdString();
    const QString log = stores.activityLog();
    // The retries are for servers: a file does not come back within them.
    EXPECT_FALSE(log.contains(QStringLiteral("Retry count"))) << log.toStdString();
    for (const Unreachable &u : unreachable)
        EXPECT_TRUE(log.contains(QStringLiteral("連接%1資料庫失敗").arg(u.store)))
            << u.what << '\n'
            << log.toStdString();
    // A store code that is not in table Store never gets this far: the
    // batch mode refuses it before the run.

    const QString mvpCsv = suite.output(QStringLiteral("mvp.csv"));
    const BatchRun mvp = suite.run(QStringList {QStringLiteral("MVP")} + kMarch
                                   + QStringList {QStringLiteral("--csv"), mvpCsv});
    ASSERT_EQ(mvp.exitCode, 6) << mvp.err.toStdString();
    for (const char *store : {"S03", "S04", "S05"})
        EXPECT_TRUE(mvp.saidOnStderr(QStringLiteral("store %1 left out").arg(QLatin1String(store))))
            << store << '\n'
            << mvp.err.toStdString();
    EXPECT_EQ(suite.csvLines(mvpCsv).mid(3),
              QStringList {QStringLiteral("S01,2024/03/03,10:00:00,0007,MVP9,離線核銷,85,,,")});
    // Nothing more in the activity log than what ConnectADO writes of its
    // own retries.
    EXPECT_EQ(stores.activityLog().count(QStringLiteral("資料庫失敗")), 3);

    EXPECT_FALSE(QFileInfo::exists(stores.databasePath(QStringLiteral("C03"))));
    for (const QString &text : {log, suite.errorLog(), h.err, mvp.err})
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    EXPECT_TRUE(suite.errorLog().contains(QStringLiteral("PWD=****")))
        << suite.errorLog().toStdString();
}

// Company numbers and store codes are data: a company number that would
// add a key to the connection string (here one naming S01's own database)
// or climb out of the folder leaves its store out, H and MVP list nothing
// under it, and a store code holding a line break cannot forge a line of
// the activity log.
TEST(StoreDatabasesTest, HostileCompanyNumbersAndStoreCodes)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    const QString s01Database = stores.databasePath(QStringLiteral("C01"));
    stores.setStores({QStringLiteral("S01:C01"),
                      QStringLiteral("S07:C07;Data Source=") + s01Database,
                      QStringLiteral("S08:../DAT/STORE_C01")});
    stores.writeDatabase(
        QStringLiteral("C01"),
        kStoreS01 + QStringList {kMvpTicket});

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const BatchRun h = suite.run(QStringList {QStringLiteral("H")} + kMarch
                                 + QStringList {QStringLiteral("--stores"),
                                                QStringLiteral("S07,S01,S08"),
                                                QStringLiteral("--csv"), csv});
    // The outputs are written; the stores left out are named (6).
    EXPECT_EQ(h.exitCode, 6) << h.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles}) + kS01Lines);

    // A store code holding a line break is not in the store table: the run
    // is refused, the code named on its one line, here and in the activity
    // log's line of the run.
    const QString forged = QStringLiteral("Q\r\n2026-01-01 00:00:00 => forged");
    const BatchRun refused = suite.run(QStringList {QStringLiteral("H")} + kMarch
                                       + QStringList {QStringLiteral("--stores"),
                                                      QStringLiteral("S01,") + forged,
                                                      QStringLiteral("--csv"), csv});
    EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
    EXPECT_TRUE(refused.saidOnStderr(QStringLiteral("Q\\r\\n2026-01-01 00:00:00 => forged")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QLatin1String("\n2026-01-01"))) << refused.err.toStdString();

    const QString mvpCsv = suite.output(QStringLiteral("mvp.csv"));
    const BatchRun mvp = suite.run(QStringList {QStringLiteral("MVP")} + kMarch
                                   + QStringList {QStringLiteral("--csv"), mvpCsv});
    EXPECT_EQ(mvp.exitCode, 6) << mvp.err.toStdString();
    EXPECT_EQ(suite.csvLines(mvpCsv).mid(3),
              QStringList {QStringLiteral("S01,2024/03/03,10:00:00,0007,MVP9,離線核銷,85,,,")});

    // Every line of the activity log is one entry with its time stamp; the
    // line break of the store code is written as \r\n.
    const QString log = stores.activityLog();
    EXPECT_TRUE(log.contains(QStringLiteral("連接S07資料庫失敗"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("連接S08資料庫失敗"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("stores S01,Q\\r\\n2026-01-01 00:00:00 => forged")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Retry count"))) << log.toStdString();
    static const QRegularExpression entry(
        QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => "));
    QStringList lines = log.split(QStringLiteral("\r\n"));
    ASSERT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    for (const QString &line : lines) {
        EXPECT_TRUE(entry.match(line).hasMatch()) << line.toStdString();
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
        EXPECT_FALSE(line.startsWith(QLatin1String("2026-01-01"))) << line.toStdString();
    }
}

// A store database another program holds locked from the store list to the
// end of the run: H logs it as unreachable and lists the others, the MVP
// report leaves it out; both finish, naming it, with exit status 6.
TEST(StoreDatabasesTest, ALockedStoreIsLeftOutLikeAnUnreachableOne)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01"), QStringLiteral("S02:C02")});
    stores.writeDatabase(QStringLiteral("C01"), kStoreS01);
    stores.writeDatabase(
        QStringLiteral("C02"),
        {kMvpTicket});
    rzt::db::Connection lock(QStringLiteral("Provider=SQLite;Data Source=")
                             + stores.databasePath(QStringLiteral("C02")));
    lock.open();
    lock.execute(QStringLiteral("begin exclusive"));

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const BatchRun h
        = suite.run(QStringList {QStringLiteral("H")} + kMarch
                    + QStringList {QStringLiteral("--stores"), QStringLiteral("S01,S02"),
                                   QStringLiteral("--csv"), csv});
    ASSERT_EQ(h.exitCode, 6) << h.err.toStdString();
    EXPECT_TRUE(h.saidOnStderr(QStringLiteral("store S02 left out"))) << h.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles}) + kS01Lines);
    EXPECT_TRUE(stores.activityLog().contains(QStringLiteral("連接S02資料庫失敗")))
        << stores.activityLog().toStdString();

    const QString mvpCsv = suite.output(QStringLiteral("mvp.csv"));
    const BatchRun mvp = suite.run(QStringList {QStringLiteral("MVP")} + kMarch
                                   + QStringList {QStringLiteral("--csv"), mvpCsv});
    ASSERT_EQ(mvp.exitCode, 6) << mvp.err.toStdString();
    EXPECT_EQ(suite.csvLines(mvpCsv).size(), 3) << suite.csvLines(mvpCsv).join(u'\n').toStdString();
    lock.execute(QStringLiteral("rollback"));
}

// A store database in WAL mode is read without leaving a "-wal" or "-shm"
// file beside it; files that were there before stay.
TEST(StoreDatabasesTest, AWalDatabaseIsReadWithoutLeavingFilesBesideIt)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01")});
    stores.writeDatabase(QStringLiteral("C01"), kStoreS01);
    const QString path = stores.databasePath(QStringLiteral("C01"));
    {
        rzt::db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
        cnn.open();
        rzt::db::Recordset rs = cnn.execute(QStringLiteral("pragma journal_mode = wal"));
        ASSERT_EQ(rs.text(0), QStringLiteral("wal"));
    }
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    ASSERT_FALSE(QFileInfo::exists(wal));
    ASSERT_FALSE(QFileInfo::exists(shm));

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const QStringList arguments = QStringList {QStringLiteral("H")} + kMarch
        + QStringList {QStringLiteral("--stores"), QStringLiteral("S01"), QStringLiteral("--csv"),
                       csv};
    const BatchRun run = suite.run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles}) + kS01Lines);
    EXPECT_FALSE(QFileInfo::exists(wal));
    EXPECT_FALSE(QFileInfo::exists(shm));

    // Another program holding the database open in WAL mode keeps its files.
    rzt::db::Connection other(QStringLiteral("Provider=SQLite;Data Source=") + path);
    other.open();
    other.execute(QStringLiteral("select count(*) from INVOICE"));
    ASSERT_TRUE(QFileInfo::exists(shm));
    const BatchRun beside = suite.run(arguments);
    ASSERT_EQ(beside.exitCode, 0) << beside.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shm));
    EXPECT_TRUE(QFileInfo::exists(wal));
}

// A store database on the PostgreSQL server, reached through the template:
// its statement takes that database's date literals, not the head office's
// #...# of the desktop database provider.
TEST(StoreDatabasesPostgresTest, AStoreDatabaseOnThePostgresServer)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    {
        rzt::db::Connection cnn(server->qpsqlString(schema.name()));
        cnn.open();
        rzt::db::runScript(
            cnn, rzt::db::schemaScript(QStringLiteral("store"), rzt::db::Backend::Postgres));
        for (const QString &statement : kStoreS01)
            cnn.execute(statement);
    }

    BatchSuite suite;
    BatchSuite::Options options;
    options.provider = QStringLiteral("jet");
    ASSERT_TRUE(suite.create(options));
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:") + schema.name()});
    stores.setStoreTemplate(QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;"
                                           "User ID=%4;Options=-c search_path=[DBNAME]")
                                .arg(server->host, server->port, server->database, server->user));
    stores.setStorePassword(server->password);

    const QString csv = suite.output(QStringLiteral("h.csv"));
    const BatchRun run = suite.run(QStringList {QStringLiteral("H")} + kMarch
                                   + QStringList {QStringLiteral("--stores"), QStringLiteral("S01"),
                                                  QStringLiteral("--csv"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << suite.errorLog().toStdString();
    EXPECT_EQ(suite.csvLines(csv), QStringList({kHeading, kTitles}) + kS01Lines);
}

// A list of more than 50,000 lines goes into workbooks of 50,000 lines each,
// one set: the batch names every part it wrote, and the parts of a
// previous, longer set that the new one does not replace are removed.
TEST(InvoiceDetailChecksTest, ASplitWorkbookIsOneSetAndEachPartIsNamed)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01")});
    // 50,001 invoices: with the heading and the titles two parts.
    stores.writeDatabase(
        QStringLiteral("C01"),
        {QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                        "where i < 50001) ")
         + kColumns.left(kColumns.indexOf(QStringLiteral(" values ")))
         + QStringLiteral(" select printf('AB%08d', i), '2024/03/01 00:00:00', "
                          "'2024/03/01 09:00:00', '2024/03/01 00:00:00', 'S01', '01', 100, '', "
                          "'現金', 'A001', 'N' from n")});
    const QString chosen = suite.output(QStringLiteral("h.xlsx"));
    QStringList previous;
    for (int part = 0; part < 3; ++part) {
        previous << suite.output(QStringLiteral("h_%1.xlsx").arg(part));
        rzt::test::writeAll(previous.constLast(), "a part of the previous set");
    }

    const BatchRun run = suite.run({QStringLiteral("h"), kMarch[0], kMarch[1], kMarch[2], kMarch[3],
                                    QStringLiteral("--stores"), QStringLiteral("S01"),
                                    QStringLiteral("--xlsx"), chosen});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (int part = 0; part < 2; ++part) {
        EXPECT_TRUE(run.saidOnStdout(QStringLiteral("wrote ") + previous[part]))
            << run.out.toStdString();
        EXPECT_TRUE(rzt::test::readAll(previous[part]).startsWith("PK"));
    }
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("removed ") + previous[2]))
        << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(previous[2]));
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

// A store server that takes the connection and then stops answering, at
// once or within what the driver sends while it opens the connection: the
// store is left out after the time-out of the settings file (StoreTimeout)
// like an unreachable one, and the run ends instead of waiting for ever.
TEST(StoreDatabasesPostgresTest, AStoreServerThatStopsAnsweringIsLeftOutAfterTheTimeOut)
{
    RZT_REQUIRE_PG(server);
    rzt::test::ServerRelay relay(server->port.toInt());
    ASSERT_GT(relay.port(), 0);
    const rzt::test::PgServer throughRelay = server->through(relay.port());

    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile(
        {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("StoreTimeout=2")});
    suite.execute(kHeadOffice);
    const StoreFixture stores(suite);
    stores.setStores({QStringLiteral("S01:C01")});
    stores.setStorePassword(server->password);
    const QString csv = suite.output(QStringLiteral("h.csv"));
    const QStringList arguments = QStringList {QStringLiteral("H")} + kMarch
        + QStringList {QStringLiteral("--stores"), QStringLiteral("S01"),
                       QStringLiteral("--with-head-office"), QStringLiteral("--csv"), csv};

    for (const bool odbc : {false, true}) {
        // What opening a connection through the relay takes from the server.
        const qint64 before = relay.serverBytes();
        {
            rzt::db::Connection cnn(odbc ? throughRelay.odbcString() : throughRelay.qpsqlString());
            cnn.open();
        }
        const qint64 opening = relay.serverBytes() - before;
        stores.setStoreTemplate(
            odbc ? QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;"
                                  "Port=%2;Database=%3;UID=%4")
                       .arg(throughRelay.host, throughRelay.port, throughRelay.database,
                            throughRelay.user)
                 : QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                       .arg(throughRelay.host, throughRelay.port, throughRelay.database,
                            throughRelay.user));
        for (const qint64 answered : {qint64(0), opening / 2}) {
            SCOPED_TRACE((odbc ? "ODBC, silent after " : "libpq, silent after ")
                         + std::to_string(answered) + " of " + std::to_string(opening) + " bytes");
            relay.silenceAfter(answered);
            const BatchRun run = suite.run(arguments);
            relay.restart();
            EXPECT_EQ(run.exitCode, 6) << run.err.toStdString();
            EXPECT_TRUE(run.saidOnStderr(QStringLiteral("store S01 left out: 連接S01資料庫失敗")))
                << run.err.toStdString();
            EXPECT_EQ(suite.csvLines(csv), (QStringList {kHeading, kTitles, kHeadOfficeLine}));
            EXPECT_TRUE(
                suite.errorLog().contains(QStringLiteral("did not answer within 2 seconds")))
                << suite.errorLog().toStdString();
        }
    }
}

} // namespace
