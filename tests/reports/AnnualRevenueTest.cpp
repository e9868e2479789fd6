// Reports B (net sales) and C (order amount plus service charge) through the
// batch mode: twelve months per store for a year given as a Minguo or a
// western year, zeros emptied, totals of unrounded values; on SQLite and on
// PostgreSQL through ODBC.

#include "BatchSuite.h"
#include "DbTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// Year 2006 is Minguo year 95. S01 has January in two rows, a March that
// sums to exactly 0 and a December, plus rows of 2005, 2007, 2095 and the
// year 95 itself that the report must leave out; S02 has a January of 0.4;
// S03 has nothing in 2006; S04's May and June cancel out over the year.
// Order amount and service differ from the net, so that B and C differ.
const QStringList kFixture = {
    QStringLiteral("delete from Store"),
    QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                   "('S01', '一店', '01', 1, 'S01'), ('S02', '二店', '01', 2, 'S02'), "
                   "('S03', '三店', '01', 3, 'S03'), ('S04', '四店', '01', 4, 'S04')"),
    QStringLiteral("delete from DSales"),
    QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, OrderAmt, Service) values "
                   "('S01', '2006/01/15 00:00:00', 1000.2, 1100, 110), "
                   "('S01', '2006/01/20 00:00:00', 500.2, 500, 50.4), "
                   "('S01', '2006/03/10 00:00:00', 250, 250, 0), "
                   "('S01', '2006/03/11 00:00:00', -250, -250, 0), "
                   "('S01', '2006/12/31 00:00:00', 1234.4, 1200, 120.3), "
                   "('S01', '2005/12/31 00:00:00', 88888, 88888, 8), "
                   "('S01', '2007/01/01 00:00:00', 77777, 77777, 7), "
                   "('S01', '2095/01/05 00:00:00', 99999, 99999, 9), "
                   "('S02', '2006/01/31 00:00:00', 0.4, 0.4, 0), "
                   "('S03', '2095/06/01 00:00:00', 5555, 5555, 5), "
                   "('S03', '0095/02/01 00:00:00', 4444, 4444, 4), "
                   "('S04', '2006/05/01 00:00:00', 300.6, 300.6, 0), "
                   "('S04', '2006/06/01 00:00:00', -300.6, -300.6, 0)"),
};

const QString kTitles
    = QStringLiteral("店別,一月,二月,三月,四月,五月,六月,七月,八月,九月,十月,十一月,十二月,合計");

struct AnnualCase
{
    const char *what;
    QString calendar;
    QString report;
    QString year;
    QStringList lines;
};

std::vector<AnnualCase> annualCases()
{
    // Net sales: S01 January 1500.4, December 1234.4, year 2734.8; the total
    // row's January 1500.8 and year 2735.2.
    const QStringList netLines = {
        kTitles,
        QStringLiteral("S01,\"1,500\",,,,,,,,,,,\"1,234\",\"2,735\""),
        QStringLiteral("S02,0,,,,,,,,,,,,0"),
        QStringLiteral("S03,,,,,,,,,,,,,"),
        QStringLiteral("S04,,,,,301,-301,,,,,,,"),
        QStringLiteral("合計,\"1,501\",,,,301,-301,,,,,,\"1,234\",\"2,735\""),
    };
    // Gross: S01 January 1760.4, December 1320.3, year 3080.7; the total
    // row's January 1760.8 and year 3081.1.
    const QStringList grossLines = {
        kTitles,
        QStringLiteral("S01,\"1,760\",,,,,,,,,,,\"1,320\",\"3,081\""),
        QStringLiteral("S02,0,,,,,,,,,,,,0"),
        QStringLiteral("S03,,,,,,,,,,,,,"),
        QStringLiteral("S04,,,,,301,-301,,,,,,,"),
        QStringLiteral("合計,\"1,761\",,,,301,-301,,,,,,\"1,320\",\"3,081\""),
    };
    const auto lines = [](const char *title, const char *heading, const QStringList &table) {
        return QStringList {QString::fromUtf8(title) + QStringLiteral(",,,,,,,,,,,,,"),
                            QString::fromUtf8(heading) + QStringLiteral(",,,,,,,,,,,,,")}
        + table;
    };
    return {
        {"B, Minguo year 95", QStringLiteral("CC/MM/DD"), QStringLiteral("B"), QStringLiteral("95"),
         lines("分店年營收彙總表", "統計年度：95年", netLines)},
        {"B, western year 2006", QStringLiteral("YYYY/MM/DD"), QStringLiteral("b"),
         QStringLiteral("2006"), lines("分店年營收彙總表", "統計年度：2006年", netLines)},
        {"C, Minguo year 95", QStringLiteral("CC/MM/DD"), QStringLiteral("C"), QStringLiteral("95"),
         lines("分店年營收總額彙總表", "統計年度：95年", grossLines)},
    };
}

void expectCases(BatchSuite &suite)
{
    const QString csv = suite.output(QStringLiteral("year.csv"));
    const QString pdf = suite.output(QStringLiteral("year.pdf"));
    for (const AnnualCase &c : annualCases()) {
        SCOPED_TRACE(c.what);
        QFile::remove(csv);
        suite.writeSettingsFile({QStringLiteral("Calendar=") + c.calendar});
        const BatchRun run
            = suite.run({c.report, QStringLiteral("--year"), c.year, QStringLiteral("--stores"),
                         QStringLiteral("S01,S02,S03,S04"), QStringLiteral("--csv"), csv,
                         QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(suite.csvLines(csv), c.lines);
        // Fourteen columns on landscape paper, the report's tag in the footer.
        EXPECT_TRUE(rzt::test::pdfIsLandscape(pdf));
        const QString text = rzt::test::pdfText(pdf);
        EXPECT_TRUE(
            text.contains(QStringLiteral("rzt0301(") + c.report.toUpper() + QLatin1Char(')')))
            << text.toStdString();
    }
}

TEST(AnnualRevenueTest, MonthsOfTheYearWithTotals)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    expectCases(suite);
}

TEST(AnnualRevenuePostgresTest, MonthsOfTheYearThroughOdbc)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    options.postgres = server->qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    ASSERT_TRUE(suite.handOff(server->odbcString(schema.name())));
    expectCases(suite);
}

} // namespace
