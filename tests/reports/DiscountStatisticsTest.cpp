// Report G through the batch mode: discounted checks of the selected stores
// in the range, grouped by reason, store by store, each group closed by its
// sub-total line.

#include "BatchSuite.h"
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// The export lines after the four heading lines, cut into reason groups,
// each ending with its "小計" line. The database chooses the order of the
// groups, so they come sorted.
std::vector<QStringList> reasonGroups(const QStringList &lines)
{
    std::vector<QStringList> groups;
    QStringList group;
    for (const QString &line : lines.mid(4)) {
        group << line;
        if (line.startsWith(QStringLiteral("小計,"))) {
            groups.push_back(group);
            group.clear();
        }
    }
    if (!group.isEmpty())
        groups.push_back(group); // lines after the last sub-total: a fault
    std::sort(groups.begin(), groups.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(u'\n') < b.join(u'\n');
    });
    return groups;
}

// Report G over March 2024 for stores into csv.
BatchRun runMarch(const BatchSuite &suite, const QString &stores, const QString &csv)
{
    return suite.run({QStringLiteral("G"), QStringLiteral("--from"), QStringLiteral("2024/03/01"),
                      QStringLiteral("--to"), QStringLiteral("2024/03/31"),
                      QStringLiteral("--stores"), stores, QStringLiteral("--csv"), csv});
}

TEST(DiscountStatisticsTest, ReasonGroupsWithSubTotals)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.execute({
        QStringLiteral("delete from Store"),
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                       "('S01', '一店', '01', 1, 'S01'), ('S02', '二店', '01', 2, 'S02'), "
                       "('S03', '三店', '01', 3, 'S03')"),
        QStringLiteral("delete from OCHECK"),
        QStringLiteral(
            "insert into OCHECK (StoreID, OPDate, CheckNo, Discount, CheckAmt, CustTotal, "
            "Remark) values "
            // One reason at two stores.
            "('S02', '2024/03/31 00:00:00', 'C001', 1000, 9000, 1234, '會員折扣'), "
            "('S01', '2024/03/02 00:00:00', 'C001', 100.4, 900, 2, '會員折扣'), "
            "('S01', '2024/03/03 00:00:00', 'C002', 50, 450.4, 1, '會員折扣'), "
            // Not discounted, a store not selected, outside the range.
            "('S01', '2024/03/04 00:00:00', 'C003', 0, 500, 1, '會員折扣'), "
            "('S03', '2024/03/05 00:00:00', 'C001', 70, 70, 1, '會員折扣'), "
            "('S01', '2024/04/01 00:00:00', 'C001', 80, 80, 1, '會員折扣'), "
            // Reasons only outside the range or at a store not selected.
            "('S01', '2024/02/29 00:00:00', 'C001', 80, 80, 1, '週年慶'), "
            "('S03', '2024/03/06 00:00:00', 'C002', 5, 5, 1, '員工餐'), "
            // An apostrophe, the empty reason, a missing one, and one stored
            // with a blank before it.
            "('S02', '2024/03/07 00:00:00', 'C001', 30, 270, 1, 'Mother''s Day 特惠'), "
            "('S01', '2024/03/08 00:00:00', 'C001', 10, 90, 1, ''), "
            "('S02', '2024/03/09 00:00:00', 'C001', 20, 80, 1, NULL), "
            "('S01', '2024/03/10 00:00:00', 'C001', 15, 85, 1, ' 員工價')"),
    });
    // Counts are shown with the amount format too.
    suite.writeSettingsFile(
        {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("AmtFmt=#,##0.00")});
    const QString csv = suite.output(QStringLiteral("g.csv"));
    const BatchRun run = runMarch(suite, QStringLiteral("S01,S02"), csv);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList lines = suite.csvLines(csv);
    EXPECT_EQ(
        lines.mid(0, 4),
        QStringList({QStringLiteral("折扣統計表,,,,,,,,,"),
                     QStringLiteral("統計日期:2024/03/01 - 2024/03/31,,,,,,,,,"),
                     QStringLiteral("\"分店名稱:S01,S02\",,,,,,,,,"),
                     QStringLiteral("門市,折扣總金額,收款總金額,總客數,折扣總筆數,折扣原因,,,,")}));

    std::vector<QStringList> expected = {
        {QStringLiteral("S01,150.40,\"1,350.40\",3.00,2.00,會員折扣,,,,"),
         QStringLiteral("S02,\"1,000.00\",\"9,000.00\",\"1,234.00\",1.00,會員折扣,,,,"),
         QStringLiteral("小計,\"1,150.40\",\"10,350.40\",\"1,237.00\",3.00,,,,,")},
        {QStringLiteral("S02,30.00,270.00,1.00,1.00,Mother's Day 特惠,,,,"),
         QStringLiteral("小計,30.00,270.00,1.00,1.00,,,,,")},
        // The empty reason and the missing one are one group.
        {QStringLiteral("S01,10.00,90.00,1.00,1.00,,,,,"),
         QStringLiteral("S02,20.00,80.00,1.00,1.00,,,,,"),
         QStringLiteral("小計,30.00,170.00,2.00,2.00,,,,,")},
        // " 員工價" is the reason "員工價".
        {QStringLiteral("S01,15.00,85.00,1.00,1.00,員工價,,,,"),
         QStringLiteral("小計,15.00,85.00,1.00,1.00,,,,,")},
    };
    std::sort(expected.begin(), expected.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(u'\n') < b.join(u'\n');
    });
    EXPECT_EQ(reasonGroups(lines), expected);
}

// A store code and a reason holding the table's separators (and "#", H's)
// keep their cells, in the heading and in the table.
TEST(DiscountStatisticsTest, SeparatorsInStoreCodesAndReasonsKeepTheirColumns)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.execute({
        // Codes are taken only as the store table holds them.
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                       "('S|1;#', '分店', '01', 9, 'S|1;#')"),
        QStringLiteral("delete from OCHECK"),
        QStringLiteral("insert into OCHECK (StoreID, OPDate, CheckNo, Discount, CheckAmt, "
                       "CustTotal, Remark) values "
                       "('S|1;#', '2024/03/02 00:00:00', 'C001', 5, 50, 1, 'A|B;C#'), "
                       "('S|1;#', '2024/03/03 00:00:00', 'C002', 7, 70, 2, ' A|B;C# ')"),
    });
    suite.writeSettingsFile(
        {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("AmtFmt=#,##0")});
    const QString csv = suite.output(QStringLiteral("g.csv"));
    const BatchRun run = runMarch(suite, QStringLiteral("S|1;#"), csv);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        suite.csvLines(csv).mid(2),
        QStringList({QStringLiteral("分店名稱:S｜1；#,,,,,,,,,"),
                     QStringLiteral("門市,折扣總金額,收款總金額,總客數,折扣總筆數,折扣原因,,,,"),
                     QStringLiteral("S｜1；#,12,120,3,2,A｜B；C#,,,,"),
                     QStringLiteral("小計,12,120,3,2,,,,,")}));
}

// Reasons that differ only by blanks around them, or are missing or blank,
// on every head office: each group holds the checks of its trimmed reason,
// the missing and blank ones together under an empty reason, and every
// discounted check is counted in exactly one group. Each amount is a power
// of two, so a check counted twice or left out shows in every sum.
const QStringList kReasonFixture = {
    QStringLiteral("delete from OCHECK"),
    QStringLiteral("insert into OCHECK (StoreID, OPDate, CheckNo, Discount, CheckAmt, CustTotal, "
                   "Remark) values "
                   "('S01', '2024/03/02 00:00:00', 'C001', 1, 10, 1, NULL), "
                   "('S01', '2024/03/02 00:00:00', 'C002', 2, 20, 2, ''), "
                   "('S02', '2024/03/02 00:00:00', 'C001', 4, 40, 1, '   '), "
                   "('S01', '2024/03/03 00:00:00', 'C003', 8, 80, 1, ' X '), "
                   "('S02', '2024/03/03 00:00:00', 'C002', 16, 160, 3, 'X'), "
                   "('S01', '2024/03/04 00:00:00', 'C004', 32, 320, 1, 'X  '), "
                   "('S02', '2024/03/04 00:00:00', 'C003', 64, 640, 1, 'Y'), "
                   // Not discounted: in no group.
                   "('S01', '2024/03/05 00:00:00', 'C005', 0, 5, 1, 'Z'), "
                   "('S02', '2024/03/05 00:00:00', 'C004', 0, 5, 1, NULL)"),
};

void expectEachCheckOnce(const BatchSuite &suite)
{
    suite.writeSettingsFile(
        {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("AmtFmt=#,##0.00")});
    const QString csv = suite.output(QStringLiteral("g.csv"));
    const BatchRun run = runMarch(suite, QStringLiteral("S01,S02"), csv);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::vector<QStringList> expected = {
        {QStringLiteral("S01,3.00,30.00,3.00,2.00,,,,,"),
         QStringLiteral("S02,4.00,40.00,1.00,1.00,,,,,"),
         QStringLiteral("小計,7.00,70.00,4.00,3.00,,,,,")},
        {QStringLiteral("S01,40.00,400.00,2.00,2.00,X,,,,"),
         QStringLiteral("S02,16.00,160.00,3.00,1.00,X,,,,"),
         QStringLiteral("小計,56.00,560.00,5.00,3.00,,,,,")},
        {QStringLiteral("S02,64.00,640.00,1.00,1.00,Y,,,,"),
         QStringLiteral("小計,64.00,640.00,1.00,1.00,,,,,")},
    };
    std::sort(expected.begin(), expected.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(u'\n') < b.join(u'\n');
    });
    EXPECT_EQ(reasonGroups(suite.csvLines(csv)), expected);
}

class DiscountReasonTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DiscountReasonTest, EveryDiscountedCheckInExactlyOneGroup)
{
    BatchSuite suite;
    BatchSuite::Options options;
    options.provider = QLatin1String(GetParam());
    ASSERT_TRUE(suite.create(options));
    suite.execute(kReasonFixture);
    expectEachCheckOnce(suite);
}

INSTANTIATE_TEST_SUITE_P(Providers, DiscountReasonTest, ::testing::Values("sqlite", "jet"));

// The same on PostgreSQL, through libpq and through ODBC.
TEST(DiscountReasonPostgresTest, EveryDiscountedCheckInExactlyOneGroup)
{
    RZT_REQUIRE_PG(server);
    const rzt::test::PgSchema schema(*server);
    BatchSuite suite;
    BatchSuite::Options options;
    options.postgres = server->qpsqlString(schema.name());
    ASSERT_TRUE(suite.create(options));
    suite.execute(kReasonFixture);
    for (const QString &connection :
         {server->qpsqlString(schema.name()), server->odbcString(schema.name())}) {
        SCOPED_TRACE(connection.section(u';', 0, 0).toStdString());
        ASSERT_TRUE(suite.handOff(connection));
        expectEachCheckOnce(suite);
    }
}

} // namespace
