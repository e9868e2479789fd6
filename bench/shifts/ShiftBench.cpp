// Report E over 100 stores x 366 days with a PDF, its head office on
// PostgreSQL, against psql executing the statements report E sends in one
// session: whole processes, once through libpq and once through ODBC.
// Goal: at most 1.3.
//
// Needs the PostgreSQL server of scripts/pg (RZT_TEST_PG_*), which
// scripts/bench starts. Size: --stores N (100), --days N (366), or
// RZT_BENCH_STORES, RZT_BENCH_DAYS; --quick: 20 x 92.
//
//     scripts/bench shifts

#include "ShiftSuite.h"

#include <QCoreApplication>

using namespace rzt::bench;
using namespace rzt::bench::shifts;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool small = quick(args);
    const int stores
        = intOption(args, QStringLiteral("--stores"), "RZT_BENCH_STORES", small ? 20 : 100);
    const int days = intOption(args, QStringLiteral("--days"), "RZT_BENCH_DAYS", small ? 92 : 366);
    const Server server = Server::fromEnvironment();
    ShiftSuite suite(server, stores, days);
    const QString size = QStringLiteral("%1 stores x %2 days, %3 statements")
                             .arg(suite.storeCount())
                             .arg(days)
                             .arg(suite.statementCount());
    // The statement-per-day plan: psql runs exactly its statements.
    const std::map<QString, QString> perDay {
        {QStringLiteral("RZT_STATEMENT_PLAN"), QStringLiteral("per-day")}};
    for (const auto &[driver, connection] :
         {std::pair {QStringLiteral("libpq"), server.libpq(suite.schema())},
          std::pair {QStringLiteral("ODBC"), server.odbc(suite.schema())}}) {
        Measure measure;
        measure.name = QStringLiteral("report E + PDF, PostgreSQL %1 (%2)").arg(driver, size);
        measure.program
            = suite.report(QStringLiteral("rzt0301 E per-day"), suite.handOver(connection), perDay);
        measure.floor = suite.psql();
        measure.goal = Goal::Time;
        measure.goalRatio = 1.3;
        run(measure);
    }
    return 0;
}
