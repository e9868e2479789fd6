// Report A through the batch mode: the layouts of the optional column
// groups, the terms of 總額, the stock-count and shift columns, the total
// row, the order-delivery analysis and the department columns; on SQLite
// and on PostgreSQL through ODBC and libpq.

#include "BatchSuite.h"
#include "DbTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// March 2006 (Minguo 95). S01 has two days inside the range and one after
// it; S02 a day of returns only; S03 nothing. S01's checks fall on shifts
// 1, 3 and 4, S02's on shift 2. Delivery orders of any store: 宅配 under two
// payment types, 外送 under a payment type without description, a method
// without description, one order shipped after the range.
const QStringList kFixture = {
    QStringLiteral("delete from xxPARAM where ParamID in ('ProdAPP', 'CustApp')"),
    QStringLiteral("delete from xxCODE where CodeType = 'Itemcode'"),
    QStringLiteral("delete from DSales"),
    QStringLiteral(
        "insert into DSales (StoreID, OPDate, OrderAmt, Service, ItemFreeAmt, PayAmt3, Tax, DOAmt,"
        " Discount, SalesNet, PrePayAmt, DeductAmt, NIAmt, CashOut, CheckAmt, CustTotal) values "
        "('S01', '2006/03/01 00:00:00', 1000, 100, 10, 20, 40, 5, 7, 1234.4, 3, 4, 8, 9, 1000, 6),"
        "('S01', '2006/03/31 00:00:00', 200, 0, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 200, 1),"
        "('S01', '2006/04/01 00:00:00', 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999,"
        " 9999, 9999, 9999, 9999, 9999),"
        "('S02', '2006/03/15 00:00:00', -5, 0, 0, 0, 0, 0, 0, -5, 0, 0, 0, 0, -5, 0)"),
    QStringLiteral("delete from prodrpt"),
    QStringLiteral("insert into prodrpt (StoreID, ProdDate, ItemCode, Price, AdjustQty) values "
                   "('S01', '2006/03/02 00:00:00', 'B01', 30, -2),"
                   "('S01', '2006/03/03 00:00:00', 'B02', 10.4, 1),"
                   "('S01', '2006/04/03 00:00:00', 'B02', 10, 50)"),
    QStringLiteral("delete from OCHECK"),
    QStringLiteral("insert into OCHECK (StoreID, OPDate, CheckNo, ShiftID, CheckAmt) values "
                   "('S01', '2006/03/01 00:00:00', '0001', '1', 100),"
                   "('S01', '2006/03/01 00:00:00', '0002', '1', 50.5),"
                   "('S01', '2006/03/01 00:00:00', '0003', '3', 30),"
                   "('S01', '2006/03/01 00:00:00', '0004', '4', 999),"
                   "('S02', '2006/03/15 00:00:00', '0001', '2', 20)"),
    QStringLiteral("delete from po_h"),
    QStringLiteral("insert into po_h (PONo, StoreID, ShipDate, ShipTerm, PayType, Amt) values "
                   "('P1', 'S01', '2006/03/02 00:00:00', '3', '1', 100),"
                   "('P2', 'S02', '2006/03/05 00:00:00', '3', '2', 200),"
                   "('P3', 'S09', '2006/03/06 00:00:00', '3', '2', 50),"
                   "('P4', 'S01', '2006/03/07 00:00:00', '1', '1', 300.5),"
                   "('P5', 'S01', '2006/03/08 00:00:00', '9', '1', 70),"
                   "('P6', 'S01', '2006/03/09 00:00:00', '2', '8', 40),"
                   "('P7', 'S01', '2006/04/01 00:00:00', '1', '1', 999)"),
};

// Builds the xxPARAM inserts for ProdAPP and CustApp. An empty argument adds no row, so that
// parameter stays absent once kFixture's first statement has deleted both. For example,
// params("Y", "SP") gives two inserts and params("", "sp") gives one.
QStringList params(const char *prodApp, const char *custApp)
{
    QStringList statements;
    if (*prodApp)
        statements << QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values "
                                     "('ProdAPP', '%1')")
                          .arg(QLatin1String(prodApp));
    if (*custApp)
        statements << QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values "
                                     "('CustApp', '%1')")
                          .arg(QLatin1String(custApp));
    return statements;
}

// A line padded with empty cells to the export grid's width.
QString padded(const QString &line, int columns)
{
    // Appends columns − 1 − (commas already in the line) commas, so the line ends with exactly
    // columns cells. A title with no comma and columns 18 gets 17 commas, and "自取,300.5" gets 16
    // more.
    return line + QString(columns - 1 - line.count(u','), u',');
}

// Runs report A over 95/03/01 to 95/03/31 with CSV and PDF output in the suite's output folder,
// then reads the CSV back. It holds only a reference to the suite, so it must not outlive the
// BatchSuite it was built on.
class RevenueSummary
{
public:
    explicit RevenueSummary(BatchSuite &suite)
        : m_suite(suite)
    { }

    // Deletes the previous CSV before every run. A failing run that writes nothing therefore
    // leaves no file, which the failure tests assert. Extra arguments follow the fixed ones.
    BatchRun run(const QStringList &more = {}) const
    {
        QFile::remove(csv());
        return m_suite.run(QStringList {QStringLiteral("A"), QStringLiteral("--from"),
                                        QStringLiteral("95/03/01"), QStringLiteral("--to"),
                                        QStringLiteral("95/03/31"), QStringLiteral("--csv"), csv(),
                                        QStringLiteral("--pdf"), pdf()}
                           + more);
    }
    QString csv() const { return m_suite.output(QStringLiteral("a.csv")); }
    QString pdf() const { return m_suite.output(QStringLiteral("a.pdf")); }
    QStringList lines() const { return m_suite.csvLines(csv()); }

private:
    BatchSuite &m_suite;
};

// S03 has no rows in any table, so it gives the empty-store row. S02 has only a day of returns.
const QStringList kStores = {QStringLiteral("--stores"), QStringLiteral("S01,S02,S03")};

// Clears both report options before loading the fixture, so 總額 starts as order amount plus service
// with no PayAmt3 or tax term. The calendar setting makes dates print as 95/03/01.
void prepare(BatchSuite &suite)
{
    suite.writeSettingsFile({QStringLiteral("Calendar=CC/MM/DD")});
    suite.setReportOption(QStringLiteral("chkPayType3NI"), QString());
    suite.setReportOption(QStringLiteral("chkTaxIsSales"), QString());
    suite.execute(kFixture);
}

// Every column group, the total row and the delivery page: the exact
// export lines, with the complimentary items in 總額.
void expectFullReport(BatchSuite &suite)
{
    // ProdAPP Y adds 盤差 and the delivery page, and CustApp SP adds the shift columns. Repeating
    // this on one database needs xxPARAM cleared first, as the PostgreSQL test does before each
    // pass.
    suite.execute(params("Y", "SP"));
    const RevenueSummary report(suite);
    // --add-free puts 招待 into 總額: S01 gives 1200 + 100 + 11 = 1311, against 1300 without the flag.
    const BatchRun run = report.run(kStores + QStringList {QStringLiteral("--add-free")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << suite.errorLog().toStdString();
    // 18 cells: the 14 base columns, 盤差 and three shift columns. Shift 4 gets no column, so S01's
    // 999 appears nowhere.
    const int w = 18;
    // 合計 sums the three store rows: 點單 is 1200 − 5 = 1195 and 營收 is 1234.4 − 5, printed as 1,229.
    // 宅配-信用卡 is P2's 200 plus S09's 50, although S09 is not a selected store. P7, shipped after
    // the range, is left out, so 自取 is P4's 300.5 alone. ShipTerm 9 and PayType 8 have no
    // description and print their codes.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  padded(QStringLiteral("分店營收彙總表"), w),
                  padded(QStringLiteral("統計日期：95/03/01 - 95/03/31"), w),
                  QStringLiteral("店別,點單,服務費,總額,招待,折價,折扣,營收,代小,抵扣,預收,支出,"
                                 "結帳,客數,盤差,班別1,班別2,班別3"),
                  // 1234.4 prints 1,234; the stock difference -60 + 10.4;
                  // shift 1 150.5; shift 2 without checks stays empty.
                  QStringLiteral("S01,\"1,200\",100,\"1,311\",11,5,7,\"1,234\",44,7,8,9,"
                                 "\"1,200\",7,-50,151,,30"),
                  QStringLiteral("S02,-5,0,-5,0,0,0,-5,0,0,0,0,-5,0,0,,20,"),
                  // No daily summary: empty sums; no production: 盤差 0.
                  QStringLiteral("S03,,,,,,,,,,,,,,0,,,"),
                  QStringLiteral("合計,\"1,195\",100,\"1,306\",11,5,7,\"1,229\",44,7,8,9,"
                                 "\"1,195\",7,-50,151,20,30"),
                  padded(QStringLiteral("訂單交貨分析:"), w),
                  padded(QStringLiteral("統計日期：95/03/01 - 95/03/31"), w),
                  padded(QStringLiteral("交貨方式,訂單金額"), w),
                  padded(QStringLiteral("自取,300.5"), w),
                  padded(QStringLiteral("外送-8,40"), w),
                  padded(QStringLiteral("宅配-現金,100"), w),
                  padded(QStringLiteral("宅配-信用卡,250"), w),
                  padded(QStringLiteral("9,70"), w),
              }));
    // Landscape carries all 18 columns, and the text must hold the report's program tag.
    EXPECT_TRUE(rzt::test::pdfIsLandscape(report.pdf()));
    const QString text = rzt::test::pdfText(report.pdf());
    EXPECT_TRUE(text.contains(QLatin1String("rzt0301(A)")));
    // The delivery analysis begins a page of its own.
    const qsizetype analysis = text.indexOf(QStringLiteral("訂單交貨分析"));
    ASSERT_GE(analysis, 0);
    // A position above zero both proves a form feed exists and keeps one at the very start from
    // passing as the break before the analysis.
    EXPECT_GT(text.indexOf(u'\f'), 0);
    EXPECT_LT(text.indexOf(u'\f'), analysis);
}

// Runs the whole report once on the suite's default database.
TEST(RevenueSummaryTest, EveryColumnGroupTotalsAndDeliveries)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    expectFullReport(suite);
}

TEST(RevenueSummaryTest, OptionalColumnGroups)
{
    struct Case
    {
        const char *prodApp;
        const char *custApp;
        QString titlesAfterCustomers;
        QString s01AfterCustomers;
    };
    // Each case gives the text expected after 客數 in the header and in S01's row. An empty ProdAPP
    // leaves the parameter absent, and lowercase "sp" adds no shift columns.
    const Case cases[] = {
        {"N", "", QString(), QString()},
        {"Y", "", QStringLiteral(",盤差"), QStringLiteral(",-50")},
        {"N", "SP", QStringLiteral(",班別1,班別2,班別3"), QStringLiteral(",151,,30")},
        {"", "sp", QString(), QString()}, // only "SP" adds the shifts
    };
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const RevenueSummary report(suite);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.prodApp) + "/" + c.custApp);
        // Re-running kFixture's first statement deletes the previous case's parameters before this
        // case's are inserted, so no case inherits another's columns.
        suite.execute(kFixture.mid(0, 1) + params(c.prodApp, c.custApp));
        const BatchRun run = report.run(kStores);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = report.lines();
        // Only ProdAPP exactly "Y" brings the delivery page. The 7 lines are title, date, header,
        // three stores and 合計. The page adds 8: heading, date, titles and five delivery rows.
        const bool deliveries = c.prodApp == std::string("Y");
        ASSERT_EQ(lines.size(), deliveries ? 15 : 7);
        EXPECT_EQ(
            lines[2],
            QStringLiteral("店別,點單,服務費,總額,招待,折價,折扣,營收,代小,抵扣,預收,支出,結帳,"
                           "客數")
                + c.titlesAfterCustomers);
        // No --add-free here, so 總額 is 1200 + 100 = 1,300.
        EXPECT_EQ(
            lines[3],
            QStringLiteral("S01,\"1,200\",100,\"1,300\",11,5,7,\"1,234\",44,7,8,9,\"1,200\",7")
                + c.s01AfterCustomers);
        EXPECT_EQ(rzt::test::pdfText(report.pdf()).contains(QStringLiteral("訂單交貨分析")),
                  deliveries);
    }
}

TEST(RevenueSummaryTest, TotalAmountTerms)
{
    // S01: order amount 1200 + service 100; complimentary 11, PayAmt3 22,
    // tax 44. The settings store's flags count in any case.
    struct Case
    {
        bool addFree;
        const char *payType3;
        const char *taxIsSales;
        const char *total;
    };
    // Terms: a base of 1300, +11 with --add-free, −22 when the PayAmt3 flag is y or Y, and +44
    // when the tax flag is y or Y. For example, free with both flags gives 1300 + 11 − 22 + 44 =
    // 1333. "N" and "YES" count as unset, which leaves the free-only 1,311.
    const Case cases[] = {
        {false, "", "", "\"1,300\""},    {true, "", "", "\"1,311\""},
        {false, "y", "", "\"1,278\""},   {false, "", "Y", "\"1,344\""},
        {true, "Y", "", "\"1,289\""},    {true, "", "y", "\"1,355\""},
        {false, "Y", "Y", "\"1,322\""},  {true, "y", "y", "\"1,333\""},
        {true, "N", "YES", "\"1,311\""},
    };
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const RevenueSummary report(suite);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.addFree ? "free " : "") + c.payType3 + "/" + c.taxIsSales);
        // Every case sets both options, so no flag carries over from the previous case.
        suite.setReportOption(QStringLiteral("chkPayType3NI"), QLatin1String(c.payType3));
        suite.setReportOption(QStringLiteral("chkTaxIsSales"), QLatin1String(c.taxIsSales));
        const BatchRun run = report.run(
            kStores + (c.addFree ? QStringList {QStringLiteral("--add-free")} : QStringList()));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = report.lines();
        ASSERT_GE(lines.size(), 4);
        // Only the row up to 總額 is compared. The trailing comma makes the whole 總額 cell match, not
        // just its start.
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("S01,\"1,200\",100,")
                                        + QLatin1String(c.total) + u','))
            << lines[3].toStdString();
    }
}

TEST(RevenueSummaryTest, DepartmentSumsStandUnderTheirTitles)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // The update also hits S01's April row, which lies outside the range and must not count.
    suite.execute({
        QStringLiteral("update DSales set DeptAmt01 = 600, DeptAmt02 = 350, DeptAmt00 = 50"
                       " where StoreID = 'S01'"),
        QStringLiteral("insert into xxCODE (CodeType, Code, Dscp) values "
                       "('Itemcode', '02', '飲品類'), ('Itemcode', '01', '麵包類')"),
    });
    const RevenueSummary report(suite);
    // Only S01 and no ProdAPP or CustApp rows: no 盤差, no shift columns and no delivery page,
    // leaving five lines including 合計.
    const BatchRun run = report.run({QStringLiteral("--stores"), QStringLiteral("S01")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = report.lines();
    ASSERT_EQ(lines.size(), 5);
    // 17 cells: the three department columns ahead of the 14 base columns.
    EXPECT_EQ(lines[0], padded(QStringLiteral("分店營收彙總表"), 17));
    EXPECT_EQ(lines[2],
              QStringLiteral("店別,麵包類,飲品類,其它,點單,服務費,總額,招待,折價,折扣,"
                             "營收,代小,抵扣,預收,支出,結帳,客數"));
    // Two days of S01 inside the range: 2 × 600, 2 × 350, 2 × 50.
    EXPECT_EQ(lines[3],
              QStringLiteral("S01,\"1,200\",700,100,\"1,200\",100,\"1,300\",11,5,7,"
                             "\"1,234\",44,7,8,9,\"1,200\",7"));
}

// Department, delivery and payment descriptions and a store code holding
// the table's separators (and "#", H's) keep their cells.
TEST(RevenueSummaryTest, SeparatorsInDescriptionsAndStoreCodesKeepTheirColumns)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // Store, DSales and prodrpt are renamed together, so the selection, the sums and 盤差 still find
    // S01's data under the new code. po_h stays as it is because the delivery analysis counts
    // every store.
    suite.execute(
        params("Y", "")
        + QStringList {
            QStringLiteral("update DSales set DeptAmt01 = 600, DeptAmt02 = 350, DeptAmt00 = 50"
                           " where StoreID = 'S01'"),
            QStringLiteral("update Store set StoreID = 'S|1;#' where StoreID = 'S01'"),
            QStringLiteral("update DSales set StoreID = 'S|1;#' where StoreID = 'S01'"),
            QStringLiteral("update prodrpt set StoreID = 'S|1;#' where StoreID = 'S01'"),
            QStringLiteral("insert into xxCODE (CodeType, Code, Dscp) values "
                           "('Itemcode', '02', '飲;品#'), ('Itemcode', '01', '麵|包')"),
            QStringLiteral("update xxCODE set Dscp = '自|取;' where CodeType = 'ShipTerm'"
                           " and Code = '1'"),
            QStringLiteral("update xxCODE set Dscp = '信用|卡' where CodeType = 'PayType'"
                           " and Code = '2'"),
        });
    const RevenueSummary report(suite);
    // The store list is comma separated, so a code holding |, ; and # still passes as one store.
    const BatchRun run = report.run({QStringLiteral("--stores"), QStringLiteral("S|1;#,S02")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const int w = 18;
    // | and ; come out as fullwidth ｜ and ；, while # stays as it is. S02 has DSales rows without
    // department amounts and shows 0 in those columns, unlike S03's empty cells in the full
    // report.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  padded(QStringLiteral("分店營收彙總表"), w),
                  padded(QStringLiteral("統計日期：95/03/01 - 95/03/31"), w),
                  QStringLiteral("店別,麵｜包,飲；品#,其它,點單,服務費,總額,招待,折價,折扣,"
                                 "營收,代小,抵扣,預收,支出,結帳,客數,盤差"),
                  QStringLiteral("S｜1；#,\"1,200\",700,100,\"1,200\",100,\"1,300\",11,5,7,"
                                 "\"1,234\",44,7,8,9,\"1,200\",7,-50"),
                  QStringLiteral("S02,0,0,0,-5,0,-5,0,0,0,-5,0,0,0,0,-5,0,0"),
                  QStringLiteral("合計,\"1,200\",700,100,\"1,195\",100,\"1,295\",11,5,7,"
                                 "\"1,229\",44,7,8,9,\"1,195\",7,-50"),
                  padded(QStringLiteral("訂單交貨分析:"), w),
                  padded(QStringLiteral("統計日期：95/03/01 - 95/03/31"), w),
                  padded(QStringLiteral("交貨方式,訂單金額"), w),
                  padded(QStringLiteral("自｜取；,300.5"), w),
                  padded(QStringLiteral("外送-8,40"), w),
                  padded(QStringLiteral("宅配-現金,100"), w),
                  padded(QStringLiteral("宅配-信用｜卡,250"), w),
                  padded(QStringLiteral("9,70"), w),
              }));
}

TEST(RevenueSummaryTest, DepartmentCodeThatCannotNameAColumnFailsTheRun)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // The code holds a parenthesis, spaces and a comment marker, so it cannot become part of a
    // column name.
    suite.execute({QStringLiteral("insert into xxCODE (CodeType, Code, Dscp) values "
                                  "('Itemcode', '01) as x from Store --', '壞')")});
    const RevenueSummary report(suite);
    const BatchRun run = report.run(kStores);
    // Exit code 4 marks the failure, the error log must name the print handler, and no CSV may be
    // written.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("fmRZT0301_cmdPrintRptA_Click")));
    EXPECT_FALSE(QFile::exists(report.csv()));
}

TEST(RevenueSummaryTest, NoStoreStopsAfterTheLayout)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const RevenueSummary report(suite);
    // No --stores argument, so exit code 3 follows the layout, with the store prompt on stderr and
    // no CSV.
    const BatchRun run = report.run();
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("請選擇要列印的分店"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(report.csv()));
}

TEST(RevenueSummaryPostgresTest, EveryColumnGroupThroughOdbcAndLibpq)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    BatchSuite suite;
    BatchSuite::Options options;
    // The suite is built on PostgreSQL through the QPSQL connection string, then reported once
    // through ODBC and once through libpq.
    options.postgres = server->qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    prepare(suite);
    for (const QString &connection :
         {server->odbcString(schema.name()), server->qpsqlString(schema.name())}) {
        // Labels each pass by the first ';' field of its connection string.
        SCOPED_TRACE(connection.section(u';', 0, 0).toStdString());
        // expectFullReport inserts the ProdAPP and CustApp rows, so they are deleted before each
        // pass. Otherwise the second pass would insert them again.
        suite.execute(kFixture.mid(0, 1));
        ASSERT_TRUE(suite.handOff(connection));
        expectFullReport(suite);
    }
}

} // namespace
