// Report D through the batch mode: departments in remark or code order, the
// cake column, other departments, chkFreeAmt2 as stored, losses, the total
// row, and an export that keeps every column of a wide table.

#include "BatchSuite.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// March 2006 (Minguo 95). S01: a daily summary, cake and bread items, a
// bread item of a negative price, a complimentary bread amount, losses. S02:
// drinks sold but no daily summary. S03: nothing.
const QStringList kFixture = {
    QStringLiteral("delete from xxCODE where CodeType = 'KPTYPE'"),
    QStringLiteral("insert into xxCODE (CodeType, Code, Dscp, Remark) values "
                   "('KPTYPE', '10', '麵包', '1'), ('KPTYPE', '20', '蛋糕', '2'),"
                   "('KPTYPE', '30', '飲料', NULL)"),
    QStringLiteral("delete from DSales"),
    QStringLiteral("insert into DSales (StoreID, OPDate, OrderAmt, Service, Discount, DOAmt,"
                   " ItemFreeAmt, CustTotal) values "
                   "('S01', '2006/03/01 00:00:00', 1000, 100, 50, 20, 12.5, 4),"
                   "('S01', '2006/04/01 00:00:00', 9999, 9999, 9999, 9999, 9999, 9999)"),
    QStringLiteral("delete from ORDERSUM"),
    QStringLiteral("insert into ORDERSUM (StoreID, OPDate, ItemCode, KPType, Price, Qty, Amt) "
                   "values ('S01', '2006/03/01 00:00:00', 'B01', '10', 40, 5, 200),"
                   "('S01', '2006/03/01 00:00:00', 'C01', '20', 300, 2, 600),"
                   "('S01', '2006/03/02 00:00:00', 'R01', '10', -40, 1, -40),"
                   "('S02', '2006/03/02 00:00:00', 'D01', '30', 50, 3, 150)"),
    QStringLiteral("delete from kptypesum"),
    QStringLiteral("insert into kptypesum (StoreID, OPDate, KPType, ItemFreeAmt) values "
                   "('S01', '2006/03/01 00:00:00', '10', 12.5)"),
    QStringLiteral("delete from prodrpt"),
    QStringLiteral("insert into prodrpt (StoreID, ProdDate, ItemCode, Price, ODQty) values "
                   "('S01', '2006/03/05 00:00:00', 'B01', 15.25, 2)"),
};

// A line padded with empty cells to the export grid's 36 columns.
QString padded(const QString &line, int columns = 36)
{
    // Appends one comma per missing cell: a line of 10 cells has 9 commas and gets 36 − 1 − 9 = 26
    // more.
    return line + QString(columns - 1 - line.count(u','), u',');
}

// Runs report D for one suite over 95/03/01–95/03/31 into fixed CSV and PDF files in the suite's
// output folder, and reads the CSV back.
class DepartmentSummary
{
public:
    explicit DepartmentSummary(BatchSuite &suite)
        : m_suite(suite)
    { }

    // The stores default to all three; a test passes fewer to drop rows.
    BatchRun run(const QString &stores = QStringLiteral("S01,S02,S03")) const
    {
        // Removes the previous export first, so a run that writes no CSV cannot pass on an earlier
        // run's file.
        QFile::remove(csv());
        return m_suite.run({QStringLiteral("D"), QStringLiteral("--from"),
                            QStringLiteral("95/03/01"), QStringLiteral("--to"),
                            QStringLiteral("95/03/31"), QStringLiteral("--stores"), stores,
                            QStringLiteral("--csv"), csv(), QStringLiteral("--pdf"), pdf()});
    }
    QString csv() const { return m_suite.output(QStringLiteral("d.csv")); }
    QString pdf() const { return m_suite.output(QStringLiteral("d.pdf")); }
    QStringList lines() const { return m_suite.csvLines(csv()); }

private:
    BatchSuite &m_suite;
};

// The ROC calendar makes the run's 95/03/01 read as 2006/03/01, the month of the fixture; prepare
// must come after create, which makes the database.
void prepare(BatchSuite &suite)
{
    suite.writeSettingsFile({QStringLiteral("Calendar=CC/MM/DD")});
    suite.execute(kFixture);
}

TEST(DepartmentSummaryTest, DepartmentsInRemarkOrderWithComplimentaryAmounts)
{
    // freeAmt2 is the stored option value; s01 and total are the expected S01 and total rows
    // before padding.
    struct Case
    {
        const char *freeAmt2;
        QString s01;
        QString total;
    };
    // Only "Y" adds the complimentary amount, to bread and to the order
    // amount alike, so that other departments stay 200.
    const Case cases[] = {
        {"", QStringLiteral("S01,2,600,200,0,200,1000,70,30.5,1030"),
         QStringLiteral("合計,2,600,200,150,50,1000,70,30.5,1030")},
        {"y", QStringLiteral("S01,2,600,200,0,200,1000,70,30.5,1030"),
         QStringLiteral("合計,2,600,200,150,50,1000,70,30.5,1030")},
        {"Y", QStringLiteral("S01,2,600,212.5,0,200,1012.5,70,30.5,1042.5"),
         QStringLiteral("合計,2,600,212.5,150,50,1012.5,70,30.5,1042.5")},
    };
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const DepartmentSummary report(suite);
    for (const Case &c : cases) {
        // Names the failing case by its option value.
        SCOPED_TRACE(c.freeAmt2);
        // The option is set again before each run, so the cases share one suite and fixture; only
        // the upper-case Y changes the figures.
        suite.setReportOption(QStringLiteral("chkFreeAmt2"), QLatin1String(c.freeAmt2));
        const BatchRun run = report.run();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The expected S01 row fits the fixture. Bread 200 leaves out R01's −40, other departments
        // is 1000 − 600 − 200 − 0 = 200, losses are 30.5 = 15.25 × 2, and net is 1030 = 1000 + 100
        // − 70. With Y, bread and sales both gain the 12.5 complimentary amount, so other
        // departments stays 200. April's 9999 row lies outside the range.
        EXPECT_EQ(report.lines(),
                  (QStringList {
                      padded(QStringLiteral("部門彙總表(KPTYPE)")),
                      padded(QStringLiteral("查詢日期:95/03/01-95/03/31")),
                      // Descending remark; the department without one last.
                      padded(QStringLiteral("3月  ,蛋糕數,蛋糕,麵包,飲料,其他部門,銷售合計,折扣,"
                                            "報損,淨營收")),
                      padded(c.s01),
                      // No daily summary: the drinks make other departments negative.
                      padded(QStringLiteral("S02,0,0,0,150,-150,0,0,0,0")),
                      padded(QStringLiteral("S03,0,0,0,0,0,0,0,0,0")),
                      padded(c.total),
                  }));
    }
    // Checks the PDF of the last case only, as each run overwrites it.
    EXPECT_TRUE(rzt::test::pdfIsLandscape(report.pdf()));
    EXPECT_TRUE(rzt::test::pdfText(report.pdf()).contains(QLatin1String("RZT0301(D)")));
}

// A store code and department descriptions holding the table's separators
// (and "#", H's) keep their cells: each separator is shown full-width and
// every figure stays under its title, the totals included.
TEST(DepartmentSummaryTest, SeparatorsInStoreCodesAndDescriptionsKeepTheirColumns)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    // Every table holding StoreID is renamed alike, so the store still joins its sales, summaries
    // and losses.
    QStringList renames;
    for (const char *table : {"Store", "DSales", "ORDERSUM", "kptypesum", "prodrpt"})
        renames << QStringLiteral("update %1 set StoreID = 'S|1;#' where StoreID = 'S01'")
                       .arg(QLatin1String(table));
    renames << QStringLiteral("update xxCODE set Dscp = '麵|包' where Code = '10'")
            << QStringLiteral("update xxCODE set Dscp = '飲;料#' where Code = '30'");
    suite.execute(renames);
    const DepartmentSummary report(suite);
    // Commas separate the store codes, so '|', ';' and '#' reach the program inside one code; S03
    // is left out and gets no row.
    const BatchRun run = report.run(QStringLiteral("S|1;#,S02"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // '|' and ';' come back as the full-width ｜ and ；, while '#' stays as it is, and every row
    // keeps its ten cells.
    EXPECT_EQ(report.lines(),
              (QStringList {
                  padded(QStringLiteral("部門彙總表(KPTYPE)")),
                  padded(QStringLiteral("查詢日期:95/03/01-95/03/31")),
                  padded(QStringLiteral("3月  ,蛋糕數,蛋糕,麵｜包,飲；料#,其他部門,銷售合計,折扣,"
                                        "報損,淨營收")),
                  padded(QStringLiteral("S｜1；#,2,600,200,0,200,1000,70,30.5,1030")),
                  padded(QStringLiteral("S02,0,0,0,150,-150,0,0,0,0")),
                  padded(QStringLiteral("合計,2,600,200,150,50,1000,70,30.5,1030")),
              }));
}

TEST(DepartmentSummaryTest, CodeOrderWithoutCakesAndWithoutDepartments)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const DepartmentSummary report(suite);

    // No remark and no department described 蛋糕: code order, cakes 0.
    suite.execute({QStringLiteral("update xxCODE set Remark = '' where CodeType = 'KPTYPE'"),
                   QStringLiteral("update xxCODE set Dscp = '西點' where CodeType = 'KPTYPE'"
                                  " and Code = '20'")});
    BatchRun run = report.run(QStringLiteral("S01"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = report.lines();
    // Five lines: title, date range, header, the one store and the total.
    ASSERT_EQ(lines.size(), 5);
    // 西點 (code 20) now sits between 麵包 and 飲料 by code; S01's cake count is 0 while its 600 moves
    // to the 西點 column.
    EXPECT_EQ(lines[2],
              padded(QStringLiteral("3月  ,蛋糕數,麵包,西點,飲料,其他部門,銷售合計,折扣,"
                                    "報損,淨營收")));
    EXPECT_EQ(lines[3], padded(QStringLiteral("S01,0,200,600,0,200,1000,70,30.5,1030")));

    // No department at all: seven columns, the order amount all "other".
    suite.execute({QStringLiteral("delete from xxCODE where CodeType = 'KPTYPE'")});
    run = report.run(QStringLiteral("S01"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    lines = report.lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], padded(QStringLiteral("3月  ,蛋糕數,其他部門,銷售合計,折扣,報損,淨營收")));
    EXPECT_EQ(lines[3], padded(QStringLiteral("S01,0,1000,1000,70,30.5,1030")));
}

TEST(DepartmentSummaryTest, WideTableKeepsEveryColumnInTheExport)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    QStringList codes;
    // Codes K01 to K30, two digits zero-padded, with empty remarks, so the columns come in code
    // order.
    for (int k = 1; k <= 30; ++k)
        codes << QStringLiteral("('KPTYPE', 'K%1', '部門%1', '')").arg(k, 2, 10, QLatin1Char('0'));
    // Moving the bread items to K30 puts their 200 in the last department column; the cake items'
    // department is gone, so their 600 falls into other departments.
    suite.execute({QStringLiteral("delete from xxCODE where CodeType = 'KPTYPE'"),
                   QStringLiteral("insert into xxCODE (CodeType, Code, Dscp, Remark) values ")
                       + codes.join(u','),
                   QStringLiteral("update ORDERSUM set KPType = 'K30' where KPType = '10'")});
    const DepartmentSummary report(suite);
    const BatchRun run = report.run(QStringLiteral("S01"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = report.lines();
    ASSERT_EQ(lines.size(), 5);
    // 30 departments and 7 more columns: 37 cells, the last one kept.
    EXPECT_EQ(lines[2].count(u',') + 1, 37);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("3月  ,蛋糕數,部門01,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",部門30,其他部門,銷售合計,折扣,報損,淨營收")));
    // K30 shows 200 and other departments 800 = 1000 − 200, followed by sales, discount, losses
    // and net as before.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",200,800,1000,70,30.5,1030")))
        << lines[3].toStdString();
}

TEST(DepartmentSummaryTest, InvalidDateFailsTheRun)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    prepare(suite);
    const DepartmentSummary report(suite);
    // An empty --from is no date; the run names no --to or --pdf.
    const BatchRun run = suite.run({QStringLiteral("D"), QStringLiteral("--from"), QString(),
                                    QStringLiteral("--stores"), QStringLiteral("S01"),
                                    QStringLiteral("--csv"), report.csv()});
    // Exit code 4, the handler's name in the error log and no CSV show that the run stopped before
    // writing.
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("fmRZT0301_cmdPrintRptD_Click")));
    EXPECT_FALSE(QFile::exists(report.csv()));
}

} // namespace
