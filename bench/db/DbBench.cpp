// The database layer's cost per statement against bare Qt SQL: the same
// one-row sum, executed and its field read by name as the reports read
// them, 10,000 times, on SQLite and on PostgreSQL through libpq and ODBC
// (the server of scripts/pg, RZT_TEST_PG_*). Each side is a process of its
// own (rzt_db_bench --side layer|qt, the connection string in
// RZT_BENCH_CONNECTION) that opens its connection untimed and times the
// statements. Goal: at most 1.1 (--quick: 2,000 statements).
//
//     scripts/bench db

#include "Harness.h"

#include "db/Connection.h"
#include "db/Recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Times the database layer against bare Qt SQL on one repeated sum query, with this executable
// playing two roles. Started with --side, it is a timed child: it opens the connection from
// RZT_BENCH_CONNECTION, runs the statements and hands its seconds to the harness through
// reportSeconds. Started without it, it is the coordinator: it builds a fresh sales table on
// SQLite, and on PostgreSQL when RZT_TEST_PG_HOST is set, then has the harness rerun itself once
// per side and compare the two times.
const QString kSum = QStringLiteral("select sum(Amount) as total from sales where StoreID = 'S01'");

// Only the loop is timed; opening the connection happens before the clock starts. Answers the
// seconds, which main passes to reportSeconds.
double layer(const QString &connection, int statements)
{
    // Set up as the head-office connection is.
    rzt::db::Connection cnn(connection);
    cnn.setConnectionTimeout(9);
    cnn.setCommandTimeout(0);
    cnn.open();
    QElapsedTimer clock;
    clock.start();
    qsizetype length = 0;
    for (int i = 0; i < statements; ++i) {
        // Each statement gets a recordset of its own, read by field name and closed before the
        // next one, so every round pays the layer's full open, read and close path.
        rzt::db::Recordset rs = cnn.execute(kSum);
        length += rs.text(QStringLiteral("Total")).size();
        rs.close();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // The table always holds rows for S01, so an empty total means nothing was actually read and
    // the time would mean nothing.
    if (length == 0)
        rzt::bench::fail(QStringLiteral("no sums read"));
    return seconds;
}

// The layer only opens the connection here; the timed loop runs on the QSqlDatabase behind it, so
// both sides share the same driver and settings.
double bareQt(const QString &connection, int statements)
{
    // The same Qt connection the layer makes, used directly.
    rzt::db::Connection opener(connection);
    opener.open();
    QSqlDatabase db = opener.database();
    QElapsedTimer clock;
    clock.start();
    qsizetype length = 0;
    for (int i = 0; i < statements; ++i) {
        QSqlQuery query(db);
        // Forward-only matches the one pass the reports make and keeps the driver from keeping
        // fetched rows for going back.
        query.setForwardOnly(true);
        query.exec(kSum);
        query.next();
        length += query.value(QStringLiteral("Total")).toString().size();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (length == 0)
        rzt::bench::fail(QStringLiteral("no sums read"));
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace rzt::bench;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int statements = intOption(args, QStringLiteral("--statements"), "RZT_BENCH_STATEMENTS",
                                     quick(args) ? 2000 : 10000);
    // Child mode. Any value after --side other than "layer" times bare Qt.
    const qsizetype side = args.indexOf(QStringLiteral("--side"));
    if (side >= 0 && side + 1 < args.size()) {
        const QString connection = qEnvironmentVariable("RZT_BENCH_CONNECTION");
        const double seconds = args[side + 1] == QLatin1String("layer")
            ? layer(connection, statements)
            : bareQt(connection, statements);
        reportSeconds(seconds);
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // A schema name of its own per run, "bench_" plus 12 hex digits of a UUID, keeps runs against
    // the same server from touching each other's tables.
    const QString schema
        = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString host = qEnvironmentVariable("RZT_TEST_PG_HOST");
    // Ends in ";" so that the credentials and options can be appended straight after it.
    const QString server = QStringLiteral("%1;Port=%2;Database=%3;")
                               .arg(host, qEnvironmentVariable("RZT_TEST_PG_PORT"),
                                    qEnvironmentVariable("RZT_TEST_PG_DB"));
    const QString user = qEnvironmentVariable("RZT_TEST_PG_USER");
    const QString password = qEnvironmentVariable("RZT_TEST_PG_PASSWORD");
    // SQLite is always measured, in a file inside the temporary folder that goes away with dir.
    std::vector<std::pair<QString, QString>> backends {
        {QStringLiteral("SQLite"),
         QStringLiteral("Provider=SQLite;Data Source=")
             + dir.filePath(QStringLiteral("bench.db"))}};
    if (!host.isEmpty()) {
        backends.emplace_back(QStringLiteral("PostgreSQL libpq"),
                              QStringLiteral("Provider=PostgreSQL;Host=") + server
                                  + QStringLiteral("User ID=%1;Password=%2;Options=-c "
                                                   "search_path=%3;")
                                        .arg(user, password, schema));
        backends.emplace_back(QStringLiteral("PostgreSQL ODBC"),
                              QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=")
                                  + server
                                  + QStringLiteral("UID=%1;PWD=%2;ConnSettings=SET search_path "
                                                   "TO %3;")
                                        .arg(user, password, schema));
    } else {
        progress(QStringLiteral("no PostgreSQL server (RZT_TEST_PG_HOST): SQLite only"));
    }

    // When main returns, drops the per-run schema through the libpq connection. Errors are
    // swallowed because the measures are already done by then. With no PostgreSQL host the
    // connection is empty and nothing is dropped.
    struct DropSchema
    {
        QString connection, schema;
        ~DropSchema()
        {
            if (connection.isEmpty())
                return;
            try {
                rzt::db::Connection cnn(connection);
                cnn.open();
                // Keeps the notices that a cascading drop produces out of the output.
                cnn.execute(QStringLiteral("set client_min_messages to warning"));
                cnn.execute(QStringLiteral("drop schema if exists ") + schema
                            + QStringLiteral(" cascade"));
            } catch (...) { }
        }
    } dropSchema {host.isEmpty() ? QString() : backends[1].second, schema};

    for (const auto &[name, connection] : backends) {
        {
            rzt::db::Connection cnn(connection);
            cnn.open();
            if (name != QLatin1String("SQLite"))
                cnn.execute(QStringLiteral("create schema if not exists ") + schema);
            cnn.execute(QStringLiteral("drop table if exists sales"));
            cnn.execute(
                QStringLiteral("create table sales (StoreID varchar(10), Amount numeric(12,2))"));
            // StoreID cycles through S00, S01 and S02. That gives S01 the 33 rows i = 1, 4, …, 97,
            // so the sum is 1617 + 33 × 0.25 = 1625.25.
            for (int i = 0; i < 100; ++i)
                cnn.execute(
                    QStringLiteral("insert into sales values ('S0%1', %2.25)").arg(i % 3).arg(i));
        }
        // Both sides rerun this same executable with --side. The connection string travels in the
        // environment, and selfTimed makes only the statement loop count, not the process start.
        const auto sideOf = [&](const QString &label, const QString &which) {
            Process process;
            process.program = QCoreApplication::applicationFilePath();
            process.arguments = {QStringLiteral("--statements"), QString::number(statements),
                                 QStringLiteral("--side"), which};
            process.environment = {{QStringLiteral("RZT_BENCH_CONNECTION"), connection}};
            process.selfTimed = true;
            return Side {label, {process}, {}};
        };
        Measure measure;
        measure.name = QStringLiteral("database layer, %1: %2 one-row sums read by name")
                           .arg(name)
                           .arg(statements);
        measure.program = sideOf(QStringLiteral("rzt::db"), QStringLiteral("layer"));
        measure.floor = sideOf(QStringLiteral("bare Qt SQL"), QStringLiteral("qt"));
        // The measure passes when the median of the per-round ratios, layer time over bare-Qt
        // time, is at most 1.1.
        measure.goal = Goal::Time;
        measure.goalRatio = 1.1;
        run(measure);
    }
    return 0;
}
