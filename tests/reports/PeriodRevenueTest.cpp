// Report F through the batch mode: the export lines of runs over a small
// head office of known sums, on SQLite, on the desktop database provider
// and on PostgreSQL through ODBC; and what --pdf, --xlsx, --csv-encoding
// and --stores all give.

#include "BatchSuite.h"
#include "DbTestSupport.h"
#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// Stores S01 to S04. S01 has two days inside March 2024 (the first and the
// last) and one on each side of it; S02 has customers 0; S03 has nothing in
// March; S04 has returns exceeding its sales.
const QStringList kFixture = {
    QStringLiteral("delete from Store"),
    QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                   "('S01', '一店', '01', 1, 'S01'), ('S02', '二店', '01', 2, 'S02'), "
                   "('S03', '三店', '01', 3, 'S03'), ('S04', '四店', '02', 1, 'S04')"),
    QStringLiteral("delete from DSales"),
    QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) values "
                   "('S01', '2024/02/29 00:00:00', 5000, 5000, 9), "
                   "('S01', '2024/03/01 00:00:00', 600.4, 700.2, 2), "
                   "('S01', '2024/03/31 00:00:00', 399.6, 500.2, 1), "
                   "('S01', '2024/04/01 00:00:00', 5000, 5000, 9), "
                   "('S02', '2024/03/05 00:00:00', 250.4, 250.4, 0), "
                   "('S03', '2024/04/02 00:00:00', 77, 77, 7), "
                   "('S04', '2024/03/10 00:00:00', -469, 120.5, 200)"),
};

struct PeriodCase
{
    const char *what;
    QStringList settings; // [PARAM] lines of the settings file
    QStringList arguments; // after "report F"
    QStringList lines; // the CSV file, line by line
};

QString csvFile(const BatchSuite &suite)
{
    return suite.output(QStringLiteral("f.csv"));
}

std::vector<PeriodCase> periodCases(const BatchSuite &suite)
{
    const QString csv = csvFile(suite);
    return {
        {"three stores, the default amount format",
         // The begin date typed as eight digits gets its separators; the
         // heading shows the field as it then stands.
         {QStringLiteral("Calendar=YYYY/MM/DD")},
         {QStringLiteral("--from"), QStringLiteral("20240301"), QStringLiteral("--to"),
          QStringLiteral("2024/03/31"), QStringLiteral("--stores"), QStringLiteral("S01,S02,S03"),
          QStringLiteral("--csv"), csv},
         {QStringLiteral("區間營收彙總表,,,,,,,,,"),
          QStringLiteral("統計日期：2024/03/01 - 2024/03/31,,,,,,,,,"),
          QStringLiteral("店別,結帳金額,營業淨額,客數,客單價,,,,,"),
          // 1000 over 3 customers: 333.33, shown whole.
          QStringLiteral("S01,\"1,200\",\"1,000\",3,333,,,,,"),
          // Customers 0: average 0.
          QStringLiteral("S02,250,250,0,0,,,,,"),
          // Nothing in the range: zeros, still a line.
          QStringLiteral("S03,0,0,0,0,,,,,"),
          // 1200.4 + 250.4 = 1450.8, not 1200 + 250; 1250.4 / 3 = 416.80.
          QStringLiteral("合計,\"1,451\",\"1,250\",3,417,,,,,")}},
        {"one day, one store, no customers at all",
         {QStringLiteral("Calendar=YYYY/MM/DD")},
         {QStringLiteral("--from"), QStringLiteral("2024/03/05"), QStringLiteral("--to"),
          QStringLiteral("2024/03/05"), QStringLiteral("--stores"), QStringLiteral("S02"),
          QStringLiteral("--csv"), csv},
         {QStringLiteral("區間營收彙總表,,,,,,,,,"),
          QStringLiteral("統計日期：2024/03/05 - 2024/03/05,,,,,,,,,"),
          QStringLiteral("店別,結帳金額,營業淨額,客數,客單價,,,,,"),
          QStringLiteral("S02,250,250,0,0,,,,,"), QStringLiteral("合計,250,250,0,0,,,,,")}},
        {"returns exceeding sales, two decimals",
         {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("AmtFmt=#,##0.00")},
         {QStringLiteral("--from"), QStringLiteral("2024/03/01"), QStringLiteral("--to"),
          QStringLiteral("2024/03/31"), QStringLiteral("--stores"), QStringLiteral("S04,S01"),
          QStringLiteral("--csv"), csv},
         {QStringLiteral("區間營收彙總表,,,,,,,,,"),
          QStringLiteral("統計日期：2024/03/01 - 2024/03/31,,,,,,,,,"),
          QStringLiteral("店別,結帳金額,營業淨額,客數,客單價,,,,,"),
          // -469 over 200 customers is -2.345: floor(-234.5 + 0.5) / 100
          // gives -2.34 where rounding half away from zero would give -2.35.
          QStringLiteral("S04,120.50,-469.00,200,-2.34,,,,,"),
          QStringLiteral("S01,\"1,200.40\",\"1,000.00\",3,333.33,,,,,"),
          // 531 over 203 customers.
          QStringLiteral("合計,\"1,320.90\",531.00,203,2.62,,,,,")}},
    };
}

void expectCases(BatchSuite &suite)
{
    for (const PeriodCase &c : periodCases(suite)) {
        SCOPED_TRACE(c.what);
        QFile::remove(csvFile(suite));
        suite.writeSettingsFile(c.settings);
        const BatchRun run = suite.run(QStringList {QStringLiteral("F")} + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(suite.csvLines(csvFile(suite)), c.lines);
    }
}

class PeriodRevenueTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(PeriodRevenueTest, ExportLinesOfKnownSums)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    options.provider = QLatin1String(GetParam());
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    expectCases(suite);
}

// "sqlite" reads the files natively; "jet" through the desktop database
// provider, whose statements carry #...# date literals.
INSTANTIATE_TEST_SUITE_P(Providers, PeriodRevenueTest, ::testing::Values("sqlite", "jet"));

TEST(PeriodRevenuePostgresTest, ExportLinesOfKnownSumsThroughOdbc)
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

// The whole ODBC string nested in Extended Properties, password included:
// the hand-over stores the password scrambled only, and the program hands it
// to the driver again.
TEST(PeriodRevenuePostgresTest, PasswordNestedInExtendedProperties)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    options.postgres = server->qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    QString odbc = server->odbcString(schema.name());
    const QString provider = QStringLiteral("Provider=MSDASQL.1;");
    ASSERT_TRUE(odbc.startsWith(provider));
    odbc = odbc.sliced(provider.size()).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    ASSERT_TRUE(suite.handOff(provider + QStringLiteral("Extended Properties=\"") + odbc
                              + QLatin1Char('"')));
    EXPECT_FALSE(rzt::test::readAll(suite.path(QStringLiteral("settings/settings.ini")))
                     .contains(QByteArray("PWD=") + server->password.toUtf8()));
    expectCases(suite);
}

TEST(PeriodRevenueOutputTest, PdfWorkbookAndUtf8Csv)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const QString pdf = suite.output(QStringLiteral("f.pdf"));
    const QString xlsx = suite.output(QStringLiteral("f.xlsx"));
    const QString csv = suite.output(QStringLiteral("f.csv"));
    const BatchRun run = suite.run({QStringLiteral("f"), QStringLiteral("--from"),
                                    QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                    QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                    QStringLiteral("S01,S02,S03"), QStringLiteral("--pdf"), pdf,
                                    QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"), csv,
                                    QStringLiteral("--csv-encoding"), QStringLiteral("utf-8")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Portrait, one page, the title and the program id with the report's tag.
    EXPECT_FALSE(rzt::test::pdfIsLandscape(pdf));
    const QString text = rzt::test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("區間營收彙總表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("頁次:1/1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("rzt0301(F)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,451"))) << text.toStdString();

    // A new workbook: the F-named row, then the export lines as texts, but
    // for the figures its chart draws (net and average per store), numbers.
    const rzt::test::SheetContent sheet = rzt::test::readSheet(xlsx, QStringLiteral("REPORT"));
    EXPECT_FALSE(sheet.onlyTextCells);
    EXPECT_EQ(sheet.rows.at(1),
              QStringList({QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2"),
                           QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F5"),
                           QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8"),
                           QStringLiteral("F9")}));
    ASSERT_EQ(sheet.rows.count(5), 1u);
    EXPECT_EQ(sheet.rows.at(5).mid(0, 5),
              QStringList({QStringLiteral("S01"), QStringLiteral("1,200"), QStringLiteral("1000"),
                           QStringLiteral("3"), QStringLiteral("333")}));
    EXPECT_TRUE(sheet.xml.contains(QStringLiteral("<c r=\"C5\" s=\"")))
        << "the net is a number shown in #,##0";
    EXPECT_EQ(sheet.sheetNames,
              QStringList({QStringLiteral("REPORT"), QStringLiteral("營業淨額圖")}));
    ASSERT_EQ(sheet.rows.count(8), 1u);
    EXPECT_EQ(sheet.rows.at(8).value(0), QStringLiteral("合計"));

    // UTF-8 on request: the bytes are exactly the lines in UTF-8.
    const QByteArray expected = QStringLiteral("區間營收彙總表,,,,,,,,,\r\n"
                                               "統計日期：2024/03/01 - 2024/03/31,,,,,,,,,\r\n"
                                               "店別,結帳金額,營業淨額,客數,客單價,,,,,\r\n"
                                               "S01,\"1,200\",\"1,000\",3,333,,,,,\r\n"
                                               "S02,250,250,0,0,,,,,\r\n"
                                               "S03,0,0,0,0,,,,,\r\n"
                                               "合計,\"1,451\",\"1,250\",3,417,,,,,\r\n")
                                    .toUtf8();
    EXPECT_EQ(rzt::test::readAll(csv), expected);

    // Without --csv-encoding the same lines come in Big5.
    QFile::remove(csv);
    const BatchRun big5 = suite.run({QStringLiteral("F"), QStringLiteral("--from"),
                                     QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                     QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                     QStringLiteral("S01,S02,S03"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(big5.exitCode, 0) << big5.err.toStdString();
    EXPECT_EQ(rzt::test::readAll(csv), rzt::toSystemCodepage(QString::fromUtf8(expected)));
}

// --charts adds the chart page after the table; the workbook has its chart
// either way, over the store lines of REPORT.
TEST(PeriodRevenueOutputTest, ChartPageOnlyWhenAskedAndTheWorkbooksChart)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 4;
    ASSERT_TRUE(suite.create(options));
    suite.execute(kFixture);
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const auto run = [&](const QString &name, bool charts) {
        QStringList arguments {QStringLiteral("F"),
                               QStringLiteral("--from"),
                               QStringLiteral("2024/03/01"),
                               QStringLiteral("--to"),
                               QStringLiteral("2024/03/31"),
                               QStringLiteral("--stores"),
                               QStringLiteral("S01,S02,S03"),
                               QStringLiteral("--pdf"),
                               suite.output(name + QStringLiteral(".pdf")),
                               QStringLiteral("--xlsx"),
                               suite.output(name + QStringLiteral(".xlsx"))};
        if (charts)
            arguments << QStringLiteral("--charts");
        return suite.run(arguments);
    };
    const BatchRun plain = run(QStringLiteral("plain"), false);
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const BatchRun charted = run(QStringLiteral("charted"), true);
    ASSERT_EQ(charted.exitCode, 0) << charted.err.toStdString();

    const QString title = QStringLiteral("各店營業淨額與客單價");
    const QString plainText = rzt::test::pdfText(suite.output(QStringLiteral("plain.pdf")));
    const QString chartedText = rzt::test::pdfText(suite.output(QStringLiteral("charted.pdf")));
    EXPECT_FALSE(plainText.contains(title));
    EXPECT_TRUE(plainText.contains(QStringLiteral("頁次:1/1")));
    EXPECT_TRUE(chartedText.contains(title)) << chartedText.toStdString();
    EXPECT_TRUE(chartedText.contains(QStringLiteral("頁次:2/2")));
    // The table's lines are on the first page, the chart on the second.
    const QString firstPage = chartedText.section(u'\f', 0, 0);
    EXPECT_TRUE(firstPage.contains(QStringLiteral("1,451")));
    EXPECT_FALSE(firstPage.contains(title));
    for (const QString &name : {QStringLiteral("plain"), QStringLiteral("charted")}) {
        const QString chart = QString::fromUtf8(rzt::test::readZipEntry(
            suite.output(name + QStringLiteral(".xlsx")), QStringLiteral("xl/charts/chart1.xml")));
        EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'REPORT'!$C$5:$C$7</c:f>")))
            << chart.toStdString();
        EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'REPORT'!$A$5:$A$7</c:f>")));
    }

    // A copy of the template gets the chart over its own rows, which start
    // below the template's two.
    rzt::test::writeReportTemplate(suite.path(QStringLiteral("suite/BIN/Report.xlsx")));
    const BatchRun copied = run(QStringLiteral("copy"), false);
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    const QString copy = suite.output(QStringLiteral("copy.xlsx"));
    EXPECT_EQ(rzt::test::readSheet(copy, QStringLiteral("REPORT")).sheetNames,
              QStringList({QStringLiteral("Cover"), QStringLiteral("REPORT"),
                           QStringLiteral("營業淨額圖")}));
    const QString chart
        = QString::fromUtf8(rzt::test::readZipEntry(copy, QStringLiteral("xl/charts/chart1.xml")));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'REPORT'!$C$6:$C$8</c:f>")))
        << chart.toStdString();
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'REPORT'!$A$6:$A$8</c:f>")));
}

TEST(PeriodRevenueOutputTest, AllStoresInTheStoreDialogsOrder)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.stores = 6;
    ASSERT_TRUE(suite.create(options));
    // Zones ascending, closed zone XXX left out; in a zone by list number,
    // then by id.
    suite.execute({
        QStringLiteral("delete from Store"),
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                       "('S05', '五店', '02', 1, 'S05'), ('S02', '二店', '02', 2, 'S02'), "
                       "('S03', '三店', '01', 2, 'S03'), ('S01', '一店', '01', 2, 'S01'), "
                       "('S04', '四店', '01', 1, 'S04'), ('S00', '舊店', 'XXX', 0, 'S00')"),
        QStringLiteral("delete from DSales"),
        QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) "
                       "values ('S03', '2024/03/02 00:00:00', 30, 30, 1), "
                       "('S00', '2024/03/02 00:00:00', 1000, 1000, 1)"),
    });
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const QString csv = suite.output(QStringLiteral("f.csv"));
    const BatchRun run = suite.run({QStringLiteral("F"), QStringLiteral("--from"),
                                    QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                    QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                    QStringLiteral("all"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = suite.csvLines(csv);
    EXPECT_EQ(
        lines.mid(3),
        QStringList({QStringLiteral("S04,0,0,0,0,,,,,"), QStringLiteral("S01,0,0,0,0,,,,,"),
                     QStringLiteral("S03,30,30,1,30,,,,,"), QStringLiteral("S05,0,0,0,0,,,,,"),
                     QStringLiteral("S02,0,0,0,0,,,,,"), QStringLiteral("合計,30,30,1,30,,,,,")}));
}

} // namespace
