// The database layer's cost per statement against bare Qt SQL: the same
// one-row sum, executed and read 10,000 times, on SQLite and on PostgreSQL
// (libpq and ODBC; the server of scripts/pg, from RZT_TEST_PG_*). Prints the
// ratio layer / Qt for each backend; the goal is at most 1.1.
//
// The two run in turns, several rounds each (RZT_BENCH_ROUNDS, default 7),
// so that a machine that is busy for a while weighs on both alike; the
// ratios are those of the median and of the mean round.
//
//     build-bench/bench/rzt_db_bench

#include "db/Connection.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using rzt::db::Connection;

constexpr int kStatements = 10000;
const QString kSum = QStringLiteral("select sum(Amount) as total from sales where StoreID = 'S01'");

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The benchmark's own schema on the test server.
const QString &schemaName()
{
    static const QString schema
        = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    return schema;
}

QString pgString(const char *provider)
{
    const QString &schema = schemaName();
    const QString host = qEnvironmentVariable("RZT_TEST_PG_HOST");
    if (host.isEmpty())
        return {};
    const QString port = qEnvironmentVariable("RZT_TEST_PG_PORT");
    const QString db = qEnvironmentVariable("RZT_TEST_PG_DB");
    const QString user = qEnvironmentVariable("RZT_TEST_PG_USER");
    const QString password = qEnvironmentVariable("RZT_TEST_PG_PASSWORD");
    if (QLatin1String(provider) == QLatin1String("odbc"))
        return QStringLiteral(
                   "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                   "UID=%4;PWD=%5;ConnSettings=SET search_path TO %6;")
            .arg(host, port, db, user, password, schema);
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5;"
                          "Options=-c search_path=%6;")
        .arg(host, port, db, user, password, schema);
}

// The connection string of a backend with its sales table in place.
QString prepared(const std::string &backend)
{
    static std::map<std::string, QString> ready;
    if (auto it = ready.find(backend); it != ready.end())
        return it->second;
    QString cs;
    if (backend == "sqlite") {
        cs = QStringLiteral("Provider=SQLite;Data Source=")
            + tempDir().filePath(QStringLiteral("bench.db"));
    } else {
        cs = pgString(backend == "odbc" ? "odbc" : "libpq");
        if (cs.isEmpty())
            return {};
    }
    Connection cnn(cs);
    cnn.open();
    if (backend != "sqlite")
        cnn.execute(QStringLiteral("create schema if not exists ") + schemaName());
    cnn.execute(QStringLiteral("drop table if exists sales"));
    cnn.execute(QStringLiteral("create table sales (StoreID varchar(10), Amount numeric(12,2))"));
    for (int i = 0; i < 100; ++i)
        cnn.execute(QStringLiteral("insert into sales values ('S0%1', %2.25)").arg(i % 3).arg(i));
    ready[backend] = cs;
    return cs;
}

void layer(benchmark::State &state, const std::string &backend)
{
    const QString cs = prepared(backend);
    if (cs.isEmpty()) {
        state.SkipWithError("no PostgreSQL test server (RZT_TEST_PG_HOST)");
        return;
    }
    // Set up as ConnectADO sets up the head-office connection.
    Connection cnn(cs);
    cnn.setConnectionTimeout(9);
    cnn.setCommandTimeout(0);
    cnn.open();
    for (auto _ : state) {
        rzt::db::Recordset rs = cnn.execute(kSum);
        QString total = rs.text(0);
        benchmark::DoNotOptimize(total);
    }
}

void bareQt(benchmark::State &state, const std::string &backend)
{
    const QString cs = prepared(backend);
    if (cs.isEmpty()) {
        state.SkipWithError("no PostgreSQL test server (RZT_TEST_PG_HOST)");
        return;
    }
    // The same Qt connection the layer would make, used directly.
    Connection opener(cs);
    opener.open();
    QSqlDatabase db = opener.database();
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(kSum);
        query.next();
        QString total = query.value(0).toString();
        benchmark::DoNotOptimize(total);
    }
}

// Keeps the time of every round, by benchmark, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1,
                                qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS") > 0
                                    ? qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS")
                                    : 7);
    const char *backends[] = {"sqlite", "libpq", "odbc"};
    for (const char *backend : backends) {
        const std::string name = backend;
        for (int round = 0; round < rounds; ++round) {
            // Alternate which of the two goes first.
            const bool layerFirst = round % 2 == 0;
            for (int i = 0; i < 2; ++i) {
                if ((i == 0) == layerFirst)
                    benchmark::RegisterBenchmark(("layer/" + name).c_str(), layer, name)
                        ->Iterations(kStatements);
                else
                    benchmark::RegisterBenchmark(("qt/" + name).c_str(), bareQt, name)
                        ->Iterations(kStatements);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *backend : backends) {
        const std::string name = backend;
        const auto layerTimes = reporter.times.find("layer/" + name);
        const auto qtTimes = reporter.times.find("qt/" + name);
        if (layerTimes == reporter.times.end() || qtTimes == reporter.times.end())
            continue;
        std::printf("ratio layer/qt %-7s median %.3f  mean %.3f  (%zu rounds; goal <= 1.1)\n",
                    backend, median(layerTimes->second) / median(qtTimes->second),
                    mean(layerTimes->second) / mean(qtTimes->second), layerTimes->second.size());
    }
    benchmark::Shutdown();
    return 0;
}
