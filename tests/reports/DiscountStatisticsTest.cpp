// Report G through the batch mode: discounted checks of the selected stores
// in the range, grouped by reason, store by store, each group closed by its
// sub-total line.

#include "BatchSuite.h"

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
            // An apostrophe, the empty reason, a missing one, and one that
            // matches nothing once trimmed.
            "('S02', '2024/03/07 00:00:00', 'C001', 30, 270, 1, 'Mother''s Day 特惠'), "
            "('S01', '2024/03/08 00:00:00', 'C001', 10, 90, 1, ''), "
            "('S02', '2024/03/09 00:00:00', 'C001', 20, 80, 1, NULL), "
            "('S01', '2024/03/10 00:00:00', 'C001', 15, 85, 1, ' 員工價')"),
    });
    // Counts are shown with the amount format too.
    suite.writeSettingsFile(
        {QStringLiteral("Calendar=YYYY/MM/DD"), QStringLiteral("AmtFmt=#,##0.00")});
    const QString csv = suite.output(QStringLiteral("g.csv"));
    const BatchRun run = suite.run({QStringLiteral("G"), QStringLiteral("--from"),
                                    QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                    QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                    QStringLiteral("S01,S02"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList lines = suite.csvLines(csv);
    EXPECT_EQ(
        lines.mid(0, 4),
        QStringList({QStringLiteral("折扣統計表,,,,,,,,,"),
                     QStringLiteral("統計日期:2024/03/01 - 2024/03/31,,,,,,,,,"),
                     QStringLiteral("\"分店名稱:S01,S02\",,,,,,,,,"),
                     QStringLiteral("門市,折扣總金額,收款總金額,總客數,折扣總筆數,折扣原因,,,,")}));

    const QStringList emptyReason = {QStringLiteral("S01,10.00,90.00,1.00,1.00,,,,,"),
                                     QStringLiteral("小計,10.00,90.00,1.00,1.00,,,,,")};
    std::vector<QStringList> expected = {
        {QStringLiteral("S01,150.40,\"1,350.40\",3.00,2.00,會員折扣,,,,"),
         QStringLiteral("S02,\"1,000.00\",\"9,000.00\",\"1,234.00\",1.00,會員折扣,,,,"),
         QStringLiteral("小計,\"1,150.40\",\"10,350.40\",\"1,237.00\",3.00,,,,,")},
        {QStringLiteral("S02,30.00,270.00,1.00,1.00,Mother's Day 特惠,,,,"),
         QStringLiteral("小計,30.00,270.00,1.00,1.00,,,,,")},
        // The empty reason, and the missing one read as the empty text.
        emptyReason,
        emptyReason,
        // " 員工價" is asked for as "員工價", which no check has.
        {QStringLiteral("小計,0.00,0.00,0.00,0.00,,,,,")},
    };
    std::sort(expected.begin(), expected.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(u'\n') < b.join(u'\n');
    });
    EXPECT_EQ(reasonGroups(lines), expected);
}

} // namespace
