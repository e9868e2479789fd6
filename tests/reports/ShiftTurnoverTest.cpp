// Report E through the batch mode: day lines per shift, running totals,
// averages over the days with sales, the page orientation by the number of
// shifts, and the runs without shifts or stores; on SQLite and on
// PostgreSQL through ODBC and libpq.

#include "BatchSuite.h"
#include "DbTestSupport.h"
#include "ExportTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// March 2006 (Minguo 95). S01 sells on the 1st, 3rd and 4th: shift 2 only
// on two of them, and on the 3rd also under shift "9", which the shift
// table does not know. S02 sells nothing in the range.
const QStringList kFixture = {
    QStringLiteral("delete from shift"),
    QStringLiteral("insert into shift (ShiftID, ShiftName) values "
                   "('1', '早班'), ('2', '午班'), ('3', '晚班')"),
    QStringLiteral("delete from possum"),
    QStringLiteral("insert into possum (StoreID, OPDate, ShiftID, SalesNet) values "
                   "('S01', '2006/03/01 00:00:00', '1', 100.5),"
                   "('S01', '2006/03/01 00:00:00', '2', 300),"
                   "('S01', '2006/03/03 00:00:00', '1', 200),"
                   "('S01', '2006/03/03 00:00:00', '2', 600),"
                   "('S01', '2006/03/03 00:00:00', '9', 50),"
                   "('S01', '2006/03/04 00:00:00', '1', 700),"
                   "('S01', '2006/03/06 00:00:00', '1', 5000),"
                   "('S02', '2006/02/28 00:00:00', '1', 5000)"),
};

// Titles for kFixture's three shifts: each shift, 合計, each shift's running total, then 總累計. That
// makes nine cells, which is why single-cell lines carry eight commas.
const QString kTitles
    = QStringLiteral("營業日期,早班,午班,晚班,合計,早班累計,午班累計,晚班累計,總累計");

// Runs report E over a given range with CSV and PDF output in the suite's output folder. It holds
// only a reference, so it must not outlive the suite.
class ShiftTurnover
{
public:
    explicit ShiftTurnover(BatchSuite &suite)
        : m_suite(suite)
    { }

    BatchRun run(const QString &from, const QString &to, const QStringList &more = {}) const
    {
        // Removing the CSV first lets the no-shift case assert that the failed run wrote no file.
        QFile::remove(csv());
        return m_suite.run(QStringList {QStringLiteral("E"), QStringLiteral("--from"), from,
                                        QStringLiteral("--to"), to, QStringLiteral("--csv"), csv(),
                                        QStringLiteral("--pdf"), pdf()}
                           + more);
    }
    QString csv() const { return m_suite.output(QStringLiteral("e.csv")); }
    QString pdf() const { return m_suite.output(QStringLiteral("e.pdf")); }
    QStringList lines() const { return m_suite.csvLines(csv()); }

private:
    BatchSuite &m_suite;
};

// The calendar setting makes dates print as 95/03/01. The fixture replaces the shift table and the
// possum rows.
void prepare(BatchSuite &suite)
{
    suite.writeSettingsFile({QStringLiteral("Calendar=CC/MM/DD")});
    suite.execute(kFixture);
}

void expectTwoStores(BatchSuite &suite)
{
    const ShiftTurnover report(suite);
    const BatchRun run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/05"),
                                    {QStringLiteral("--stores"), QStringLiteral("S01,S02")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Progress is reported on stdout at the start and at the end of printing.
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("開始列印...")));
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("列印完成")));
    // The date heading repeats above each store, while the report title appears only once.
    const QString heading = QStringLiteral("統計日期:95/03/01 - 95/03/05,,,,,,,,");
    // S01 by day: 95/03/01 is 100.5 + 300 = 400.5, and 95/03/03 is 200 + 600 + 50 = 850, giving
    // running totals of 300.5, 900 and 1250.5. The divisor is the store's days with sales, not the
    // shift's: 午班 sold on two days, yet its average is 900 / 3, and 總累計 gives 1950.5 / 3 → 650.
    // S02's only sale lies before the range, so every day is empty and its averages print 0.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  QStringLiteral("單店營業額統計表(班別),,,,,,,,"),
                  heading,
                  QStringLiteral("分店名稱:S01,,,,,,,,"),
                  kTitles,
                  QStringLiteral("95/03/01,100.5,300,,400.5,100.5,300,,400.5"),
                  QStringLiteral("95/03/02,,,,,,,,"),
                  // Shift 9 counts in the day and the store, in no column.
                  QStringLiteral("95/03/03,200,600,,850,300.5,900,,1250.5"),
                  QStringLiteral("95/03/04,700,,,700,1000.5,900,,1950.5"),
                  QStringLiteral("95/03/05,,,,,,,,"),
                  // Over the three days with sales: 1000.5 → 333, 900 → 300.
                  QStringLiteral("總平均,333,300,0,650,,,,"),
                  heading,
                  QStringLiteral("分店名稱:S02,,,,,,,,"),
                  kTitles,
                  QStringLiteral("95/03/01,,,,,,,,"),
                  QStringLiteral("95/03/02,,,,,,,,"),
                  QStringLiteral("95/03/03,,,,,,,,"),
                  QStringLiteral("95/03/04,,,,,,,,"),
                  QStringLiteral("95/03/05,,,,,,,,"),
                  QStringLiteral("總平均,0,0,0,0,,,,"),
              }));
    // Three shifts print portrait, one store per page.
    EXPECT_FALSE(rzt::test::pdfIsLandscape(report.pdf()));
    const QString text = rzt::test::pdfText(report.pdf());
    EXPECT_TRUE(text.contains(QLatin1String("rzt0301(E)")));
    EXPECT_EQ(text.count(u'\f'), 2);
}

TEST(ShiftTurnoverTest, DaysShiftsRunningTotalsAndAverages)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    expectTwoStores(suite);
}

// Each store's days as columns stacked by shift: in the workbook on a
// sheet per store over the store's day lines, and with --charts on a page
// per store after the tables.
TEST(ShiftTurnoverTest, AStackedChartPerStoreOverItsDays)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const ShiftTurnover report(suite);
    const QString xlsx = suite.output(QStringLiteral("e.xlsx"));
    const BatchRun run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/05"),
                                    {QStringLiteral("--stores"), QStringLiteral("S01,S02"),
                                     QStringLiteral("--xlsx"), xlsx, QStringLiteral("--charts")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QString text = rzt::test::pdfText(report.pdf());
    // Four form feeds: the two store tables come first, so the chart pages are the third and
    // fourth sections.
    EXPECT_EQ(text.count(u'\f'), 4);
    EXPECT_TRUE(text.section(u'\f', 2, 2).contains(QStringLiteral("S01 每日各班別營業額")));
    EXPECT_TRUE(text.section(u'\f', 3, 3).contains(QStringLiteral("S02 每日各班別營業額")));

    const rzt::test::SheetContent sheet = rzt::test::readSheet(xlsx, QStringLiteral("REPORT"));
    // One chart sheet per store, named after the store, follows the REPORT sheet.
    EXPECT_EQ(sheet.sheetNames,
              QStringList({QStringLiteral("REPORT"), QStringLiteral("班別圖 S01"),
                           QStringLiteral("班別圖 S02")}));
    // S01's days are sheet rows 6 to 10, S02's 15 to 19; the shifts are
    // columns B to D, named by the title row above the days.
    struct Chart
    {
        const char *part;
        int titleRow;
    };
    // chart1 belongs to S01 with its titles on row 5, and chart2 to S02 with its titles on row 14.
    for (const Chart &chart :
         {Chart {"xl/charts/chart1.xml", 5}, Chart {"xl/charts/chart2.xml", 14}}) {
        const QString xml
            = QString::fromUtf8(rzt::test::readZipEntry(xlsx, QString::fromLatin1(chart.part)));
        // Each range covers the five days from 95/03/01 to 95/03/05 directly below the title row.
        const int first = chart.titleRow + 1;
        const int last = chart.titleRow + 5;
        EXPECT_TRUE(xml.contains(QStringLiteral("<c:grouping val=\"stacked\"/>")));
        // Column A (the dates) and columns B to D (the shifts) must each be referenced over the
        // same day rows.
        for (const char *column : {"A", "B", "C", "D"}) {
            const QString range = QStringLiteral("'REPORT'!$%1$%2:$%1$%3")
                                      .arg(QLatin1String(column))
                                      .arg(first)
                                      .arg(last);
            EXPECT_TRUE(xml.contains(QStringLiteral("<c:f>") + range + QStringLiteral("</c:f>")))
                << chart.part << " " << range.toStdString();
        }
        // Only the first series' name is checked: cell B on the title row.
        EXPECT_TRUE(xml.contains(QStringLiteral("<c:f>'REPORT'!$B$%1</c:f>").arg(chart.titleRow)));
    }
    EXPECT_EQ(sheet.rows.at(6).value(1), QStringLiteral("100.5")); // a number now
    EXPECT_EQ(sheet.rows.at(5).value(1), QStringLiteral("早班"));
}

// Shift names and a store code holding the table's separators (and "#",
// H's) keep their cells: titles and figures stay in their columns.
TEST(ShiftTurnoverTest, SeparatorsInShiftNamesAndStoreCodesKeepTheirColumns)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // Renaming both possum and Store keeps S01's sales findable under the new code.
    suite.execute({QStringLiteral("update shift set ShiftName = '早|班' where ShiftID = '1'"),
                   QStringLiteral("update shift set ShiftName = '午;班#' where ShiftID = '2'"),
                   QStringLiteral("update possum set StoreID = 'S|1;#' where StoreID = 'S01'"),
                   QStringLiteral("update Store set StoreID = 'S|1;#' where StoreID = 'S01'")});
    const ShiftTurnover report(suite);
    const BatchRun run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/03"),
                                    {QStringLiteral("--stores"), QStringLiteral("S|1;#")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // | and ; turn into fullwidth ｜ and ；, and # stays, so 晚班 keeps its column. There are two days
    // with sales, so 300.5 / 2 → 150 and 1250.5 / 2 → 625.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  QStringLiteral("單店營業額統計表(班別),,,,,,,,"),
                  QStringLiteral("統計日期:95/03/01 - 95/03/03,,,,,,,,"),
                  QStringLiteral("分店名稱:S｜1；#,,,,,,,,"),
                  QStringLiteral("營業日期,早｜班,午；班#,晚班,合計,早｜班累計,午；班#累計,"
                                 "晚班累計,總累計"),
                  QStringLiteral("95/03/01,100.5,300,,400.5,100.5,300,,400.5"),
                  QStringLiteral("95/03/02,,,,,,,,"),
                  QStringLiteral("95/03/03,200,600,,850,300.5,900,,1250.5"),
                  QStringLiteral("總平均,150,450,0,625,,,,"),
              }));
}

TEST(ShiftTurnoverTest, OneDayAndFourShifts)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // A fourth shift, 夜班, with 10 on 95/03/01 widens every line to 11 cells.
    suite.execute({QStringLiteral("insert into shift (ShiftID, ShiftName) values ('4', '夜班')"),
                   QStringLiteral("insert into possum (StoreID, OPDate, ShiftID, SalesNet) values "
                                  "('S01', '2006/03/01 00:00:00', '4', 10)")});
    const ShiftTurnover report(suite);
    const BatchRun run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/01"),
                                    {QStringLiteral("--stores"), QStringLiteral("S01")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With one day of sales the averages are that day's figures, and 410.5 prints as 410.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  QStringLiteral("單店營業額統計表(班別),,,,,,,,,,"),
                  QStringLiteral("統計日期:95/03/01 - 95/03/01,,,,,,,,,,"),
                  QStringLiteral("分店名稱:S01,,,,,,,,,,"),
                  QStringLiteral("營業日期,早班,午班,晚班,夜班,合計,早班累計,午班累計,晚班累計,"
                                 "夜班累計,總累計"),
                  QStringLiteral("95/03/01,100.5,300,,10,410.5,100.5,300,,10,410.5"),
                  QStringLiteral("總平均,100,300,0,10,410,,,,,"),
              }));
    // Four shifts switch the PDF to landscape, where three printed portrait.
    EXPECT_TRUE(rzt::test::pdfIsLandscape(report.pdf()));
}

TEST(ShiftTurnoverTest, NoShiftStopsAndNoStoreGivesAnEmptyDocument)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const ShiftTurnover report(suite);

    // No store: the title is the only export line; the run still completes.
    BatchRun run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/05"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("列印完成")));
    EXPECT_EQ(report.lines(), QStringList {QStringLiteral("單店營業額統計表(班別),,,,,,,,")});

    // The shift table is emptied only after the store-less run. With a store selected, the run now
    // stops with exit code 3 and writes no CSV.
    suite.execute({QStringLiteral("delete from shift")});
    run = report.run(QStringLiteral("95/03/01"), QStringLiteral("95/03/05"),
                     {QStringLiteral("--stores"), QStringLiteral("S01")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("未設定班別..."))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(report.csv()));
}

TEST(ShiftTurnoverPostgresTest, ThroughOdbcAndLibpq)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    BatchSuite suite;
    BatchSuite::Options options;
    // The suite is built on PostgreSQL through QPSQL, then reported through ODBC and through libpq
    // in turn.
    options.postgres = server->qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    prepare(suite);
    // Unlike the report A test, nothing is cleared between passes, since expectTwoStores inserts
    // no rows.
    for (const QString &connection :
         {server->odbcString(schema.name()), server->qpsqlString(schema.name())}) {
        SCOPED_TRACE(connection.section(u';', 0, 0).toStdString());
        ASSERT_TRUE(suite.handOff(connection));
        expectTwoStores(suite);
    }
}

} // namespace
