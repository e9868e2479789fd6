// The database layer's cost per statement against bare Qt SQL: the same
// one-row sum, executed and read 10,000 times, on SQLite and on PostgreSQL
// (libpq and ODBC; the server of scripts/pg, from RZT_TEST_PG_*). Prints the
// ratio layer / Qt for each backend; the goal is at most 1.1.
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

#include <cstdio>
#include <map>
#include <string>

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
    Connection cnn(cs);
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

// Keeps the mean time of every benchmark to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *backends[] = {"sqlite", "libpq", "odbc"};
    for (const char *backend : backends) {
        const std::string name = backend;
        benchmark::RegisterBenchmark(("layer/" + name).c_str(), layer, name)
            ->Iterations(kStatements);
        benchmark::RegisterBenchmark(("qt/" + name).c_str(), bareQt, name)->Iterations(kStatements);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *backend : backends) {
        const std::string name = backend;
        const auto layerTime = reporter.times.find("layer/" + name + "/iterations:10000");
        const auto qtTime = reporter.times.find("qt/" + name + "/iterations:10000");
        if (layerTime != reporter.times.end() && qtTime != reporter.times.end()
            && qtTime->second > 0)
            std::printf("ratio layer/qt %-7s %.3f (goal <= 1.1)\n", backend,
                        layerTime->second / qtTime->second);
    }
    benchmark::Shutdown();
    return 0;
}
