// Reports H and MVP reading store databases side by side ("StoreConnections"
// of the settings file) against the same runs one store after the other:
// for random store sets with delays (files other programs hold locked for a
// while), faults (missing files, company numbers that cannot be used,
// statements a store rejects, an amount that cannot be used) and stores
// without rows, every run writes the same CSV bytes, PDF text, activity
// and error log lines and standard error, and ends with the same status.

#include "BatchSuite.h"
#include "DbTestSupport.h"
#include "StoreFixture.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;
using rzt::test::StoreFixture;

const QStringList kMarch = {QStringLiteral("--from"), QStringLiteral("2024/03/01"),
                            QStringLiteral("--to"), QStringLiteral("2024/03/31")};

enum class Kind {
    Healthy, // invoices and tickets of March, and some of April
    Empty, // nothing in March: a "沒有資料" line
    Locked, // healthy, held locked by another connection for a while
    Missing, // no database file
    Hostile, // a company number that may not stand in a connection string
    NoTable, // no INVOICE table: the statement fails
    NoColumn, // INVOICE without DelMark: the statement fails otherwise
    NullAmount, // an invoice without amount: the report fails at its line
};

struct Store
{
    QString id;
    QString company;
    Kind kind = Kind::Healthy;
    int lockMs = 0;
};

// The statements of a store database of the given kind, numbered n.
QStringList storeStatements(const Store &store, std::mt19937 &random)
{
    QStringList statements;
    if (store.kind == Kind::NoTable)
        return {QStringLiteral("drop table INVOICE")};
    if (store.kind == Kind::NoColumn)
        statements << QStringLiteral("drop table INVOICE")
                   << QStringLiteral("create table INVOICE (InvNo text, InvDate text, FileDate "
                                     "text, OPDate text, POSID text, InvAmt numeric, BNo text, "
                                     "Remark text, UserID text)");
    const int invoices = store.kind == Kind::Empty ? 2 : int(random() % 12);
    for (int i = 0; i < invoices; ++i) {
        const bool march = store.kind != Kind::Empty && random() % 5 != 0;
        const QString day = QStringLiteral("2024/%1/%2")
                                .arg(march ? 3 : 4, 2, 10, QLatin1Char('0'))
                                .arg(int(random() % 28 + 1), 2, 10, QLatin1Char('0'));
        const QString amount = store.kind == Kind::NullAmount && i == invoices / 2
            ? QStringLiteral("NULL")
            : QString::number(int(random() % 5000) - 100);
        const QString invoice
            = QStringLiteral("%1%2").arg(store.id).arg(i, 6, 10, QLatin1Char('0'));
        if (store.kind == Kind::NoColumn)
            statements << QStringLiteral("insert into INVOICE values ('%1', '%2 00:00:00', '%2 "
                                         "10:%3:00', '%2 00:00:00', '0%4', %5, '', '現金', 'A1')")
                              .arg(invoice, day)
                              .arg(i % 60, 2, 10, QLatin1Char('0'))
                              .arg(random() % 3)
                              .arg(amount);
        else
            statements << QStringLiteral(
                              "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, StoreID, "
                              "POSID, InvAmt, BNo, Remark, UserID, DelMark) values ('%1', '%2 "
                              "00:00:00', '%2 10:%3:00', '%2 00:00:00', '%4', '0%5', %6, '', "
                              "'C/4123%7', 'CLERK%8', 'N')")
                              .arg(invoice, day)
                              .arg(i % 60, 2, 10, QLatin1Char('0'))
                              .arg(store.id)
                              .arg(random() % 3)
                              .arg(amount)
                              .arg(i)
                              .arg(random() % 100);
        statements << QStringLiteral(
                          "insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, ItemCode, "
                          "Price, Remark) values ('%1 00:00:00', '%2', %3, '1%3:00:00', '%4', "
                          "%5, 'MVP%3')")
                          .arg(day, invoice)
                          .arg(i % 10)
                          .arg(random() % 4 ? QStringLiteral("離線核銷") : QStringLiteral("其他"))
                          .arg(random() % 300);
    }
    return statements;
}

// Holds a store database locked (an exclusive transaction of a connection
// of its own, on a thread of its own) for a while from its construction.
class LockHolder
{
public:
    LockHolder(const QString &path, int milliseconds)
    {
        std::promise<void> locked;
        std::future<void> taken = locked.get_future();
        m_thread = std::thread([path, milliseconds, locked = std::move(locked)]() mutable {
            {
                rzt::db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
                cnn.open();
                cnn.execute(QStringLiteral("begin exclusive"));
                locked.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                cnn.execute(QStringLiteral("rollback"));
            }
        });
        taken.wait();
    }
    ~LockHolder() { m_thread.join(); }

private:
    std::thread m_thread;
};

// What a run left behind, with the time stamps of the logs taken out.
struct Outcome
{
    int exitCode = -1;
    QByteArray csv;
    QString pdf;
    QStringList activity;
    QStringList errors;
    QStringList err;
};

QStringList withoutTimes(const QStringList &lines)
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => |\\*\\*記錄時間 - .*)"));
    static const QRegularExpression seconds(QStringLiteral("\\d+(\\.\\d+)? s\\b"));
    QStringList out;
    for (QString line : lines) {
        line.remove(stamp);
        line.replace(seconds, QStringLiteral("# s"));
        out << line;
    }
    return out;
}

// Runs the report with the given number of store connections.
Outcome runWith(BatchSuite &suite, const std::vector<Store> &stores, const QStringList &arguments,
                int connections, bool pdf)
{
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD"),
                             QStringLiteral("StoreConnections=%1").arg(connections)});
    const QString csv = suite.output(QStringLiteral("out.csv"));
    const QString pdfFile = suite.output(QStringLiteral("out.pdf"));
    QFile::remove(csv);
    QFile::remove(pdfFile);
    const qsizetype activityBefore = suite.activityLog().size();
    const qsizetype errorsBefore = suite.errorLog().size();
    Outcome outcome;
    {
        std::vector<std::unique_ptr<LockHolder>> locks;
        StoreFixture fixture(suite);
        for (const Store &store : stores) {
            if (store.kind == Kind::Locked)
                locks.push_back(std::make_unique<LockHolder>(fixture.databasePath(store.company),
                                                             store.lockMs));
        }
        QStringList all = arguments + QStringList {QStringLiteral("--csv"), csv};
        if (pdf)
            all << QStringLiteral("--pdf") << pdfFile;
        const BatchRun run = suite.run(all);
        outcome.exitCode = run.exitCode;
        outcome.err = withoutTimes(run.err.split(u'\n'));
    }
    if (QFileInfo::exists(csv))
        outcome.csv = rzt::test::readAll(csv);
    if (pdf && QFileInfo::exists(pdfFile))
        outcome.pdf = rzt::test::pdfText(pdfFile);
    outcome.activity = withoutTimes(suite.activityLog().mid(activityBefore));
    outcome.errors = withoutTimes(suite.errorLog().mid(errorsBefore).split(QStringLiteral("\r\n")));
    return outcome;
}

void expectSame(const Outcome &sideBySide, const Outcome &oneByOne)
{
    EXPECT_EQ(sideBySide.exitCode, oneByOne.exitCode);
    EXPECT_EQ(sideBySide.csv, oneByOne.csv);
    EXPECT_EQ(sideBySide.pdf, oneByOne.pdf);
    EXPECT_EQ(sideBySide.activity, oneByOne.activity)
        << sideBySide.activity.join(u'\n').toStdString() << "\n----\n"
        << oneByOne.activity.join(u'\n').toStdString();
    EXPECT_EQ(sideBySide.errors, oneByOne.errors)
        << sideBySide.errors.join(u'\n').toStdString() << "\n----\n"
        << oneByOne.errors.join(u'\n').toStdString();
    EXPECT_EQ(sideBySide.err, oneByOne.err) << sideBySide.err.join(u'\n').toStdString();
}

unsigned seedOf()
{
    const QByteArray given = qgetenv("RZT_TEST_SEED");
    return given.isEmpty() ? std::random_device()() : given.toUInt();
}

// A random store set: mostly healthy and empty stores, some locked for up
// to 1.2 s (well within the 9 s a locked file is waited for), missing and
// hostile ones (one of the first three always missing), and with faults now
// and then a store whose statement or line fails.
std::vector<Store> randomStores(std::mt19937 &random, bool sqlite, bool faults)
{
    const int count = 5 + int(random() % 8);
    std::vector<Store> stores;
    std::vector<int> companies(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        companies[size_t(i)] = i + 1;
    std::shuffle(companies.begin(), companies.end(), random);
    const int missing = int(random() % 3);
    for (int i = 0; i < count; ++i) {
        Store store;
        store.id = QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        store.company = QStringLiteral("C%1").arg(companies[size_t(i)], 2, 10, QLatin1Char('0'));
        const int roll = int(random() % 100);
        if (roll < 40)
            store.kind = Kind::Healthy;
        else if (roll < 52)
            store.kind = Kind::Empty;
        else if (roll < 70)
            store.kind = sqlite ? Kind::Locked : Kind::Healthy;
        else if (roll < 80)
            store.kind = Kind::Missing;
        else if (roll < 87)
            store.kind = Kind::Hostile;
        else if (roll < 92)
            store.kind = Kind::NoTable;
        else if (roll < 96)
            store.kind = Kind::NoColumn;
        else
            store.kind = Kind::NullAmount;
        if (!faults && store.kind > Kind::Hostile)
            store.kind = Kind::Healthy;
        if (i == missing)
            store.kind = Kind::Missing;
        if (store.kind == Kind::Hostile)
            store.company = QStringLiteral("C%1..x").arg(companies[size_t(i)]);
        store.lockMs = 300 + int(random() % 900);
        stores.push_back(store);
    }
    return stores;
}

QString describe(const std::vector<Store> &stores)
{
    static const char *const names[] = {"healthy", "empty",    "locked",    "missing",
                                        "hostile", "no-table", "no-column", "null-amount"};
    QStringList parts;
    for (const Store &store : stores)
        parts << store.id + u':' + store.company + u':' + QLatin1String(names[int(store.kind)]);
    return parts.join(u' ');
}

QStringList storeCodes(const std::vector<Store> &stores)
{
    QStringList codes;
    for (const Store &store : stores)
        codes << store.id;
    return codes;
}

// H (with the head office's invoices or without) and MVP, one store after
// the other and with 3 and 8 connections.
void compareRuns(BatchSuite &suite, const std::vector<Store> &stores, std::mt19937 &random)
{
    QStringList h = QStringList {QStringLiteral("H")} + kMarch
        + QStringList {QStringLiteral("--stores"), storeCodes(stores).join(u',')};
    if (random() % 2)
        h << QStringLiteral("--with-head-office");
    const bool pdf = random() % 2;
    const Outcome hOne = runWith(suite, stores, h, 1, pdf);
    for (const int connections : {3, 8}) {
        SCOPED_TRACE(QStringLiteral("H, %1 connections").arg(connections).toStdString());
        expectSame(runWith(suite, stores, h, connections, pdf), hOne);
    }
    const QStringList mvp = QStringList {QStringLiteral("MVP")} + kMarch;
    const Outcome mvpOne = runWith(suite, stores, mvp, 1, false);
    SCOPED_TRACE("MVP, 8 connections");
    expectSame(runWith(suite, stores, mvp, 8, false), mvpOne);
}

TEST(StoreReadOrderTest, SideBySideRunsGiveWhatOneAfterAnotherGives)
{
    const unsigned seed = seedOf();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (RZT_TEST_SEED repeats it)");
    std::mt19937 random(seed);
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    const StoreFixture fixture(suite);
    for (int round = 0; round < 3; ++round) {
        // The first round without statement faults, so that every store
        // is handed over.
        const std::vector<Store> stores = randomStores(random, true, round > 0);
        SCOPED_TRACE(describe(stores).toStdString());
        QStringList table;
        for (const Store &store : stores) {
            table << store.id + u':' + store.company;
            QFile::remove(fixture.databasePath(store.company));
            if (store.kind != Kind::Missing && store.kind != Kind::Hostile)
                fixture.writeDatabase(store.company, storeStatements(store, random));
        }
        fixture.setStores(table);
        compareRuns(suite, stores, random);
    }
}

TEST(StoreReadOrderTest, SideBySideRunsOnThePostgresServer)
{
    RZT_REQUIRE_PG(server);
    const unsigned seed = seedOf();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (RZT_TEST_SEED repeats it)");
    std::mt19937 random(seed);
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    const StoreFixture fixture(suite);
    std::vector<Store> stores = randomStores(random, false, true);
    // Each store's database is a schema of the server, named after its
    // company number; a missing one is a schema that is not there, whose
    // statement fails.
    std::vector<std::unique_ptr<rzt::test::PgSchema>> schemas;
    QStringList table;
    for (Store &store : stores) {
        if (store.kind != Kind::Hostile) {
            schemas.push_back(std::make_unique<rzt::test::PgSchema>(*server));
            store.company = schemas.back()->name();
        }
        if (store.kind == Kind::Missing)
            store.company += QStringLiteral("_gone");
        table << store.id + u':' + store.company;
        if (store.kind == Kind::Missing || store.kind == Kind::Hostile)
            continue;
        rzt::db::Connection cnn(server->qpsqlString(store.company));
        cnn.open();
        rzt::db::runScript(
            cnn, rzt::db::schemaScript(QStringLiteral("store"), rzt::db::Backend::Postgres));
        for (const QString &statement : storeStatements(store, random))
            cnn.execute(statement);
    }
    SCOPED_TRACE(describe(stores).toStdString());
    fixture.setStores(table);
    fixture.setStoreTemplate(QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;"
                                            "User ID=%4;Options=-c search_path=[DBNAME]")
                                 .arg(server->host, server->port, server->database, server->user));
    fixture.setStorePassword(server->password);
    compareRuns(suite, stores, random);
}

} // namespace
