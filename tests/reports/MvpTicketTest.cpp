// The unredeemed MVP ticket report through the batch mode: every store of
// table Store in company-number order, whatever the store list holds; only
// the offline write-offs of the range; the frame's heading and titles.

#include "BatchSuite.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;
using rzt::test::StoreFixture;

const QString kColumns = QStringLiteral(
    "insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, ItemCode, ItemName, Price, Remark) "
    "values ");

TEST(MvpTicketTest, EveryStoreInCompanyNumberOrder)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const StoreFixture stores(suite);
    // Company numbers run against the store codes; S03 has no item of its own.
    stores.setStores(
        {QStringLiteral("S01:C02"), QStringLiteral("S02:C01"), QStringLiteral("S03:C00")});
    stores.writeDatabase(
        QStringLiteral("C01"),
        {kColumns
         + QStringLiteral(
             // Inserted out of date and time order.
             "('2024/03/31 00:00:00', '0003', 1, '20:15:00', '離線核銷', 'MVP票券', 120.5, "
             "'MVP0003'), "
             "('2024/03/01 00:00:00', '0002', 2, '18:00:00', '離線核銷', 'MVP票券', 85, "
             "'MVP|0002;b'), "
             "('2024/03/01 00:00:00', '0001', 3, '09:30:00', '離線核銷', 'MVP票券', 85, NULL), "
             // Other item codes, and write-offs outside the range.
             "('2024/03/01 00:00:00', '0001', 1, '09:30:00', 'B01', '菠蘿麵包', 35, ''), "
             "('2024/03/02 00:00:00', '0004', 1, '09:30:00', '離線核銷 ', 'MVP票券', 85, 'X'), "
             "('2024/02/29 00:00:00', '0009', 1, '09:30:00', '離線核銷', 'MVP票券', 85, 'X'), "
             "('2024/04/01 00:00:00', '0009', 1, '09:30:00', '離線核銷', 'MVP票券', 85, 'X')")});
    stores.writeDatabase(
        QStringLiteral("C02"),
        {kColumns
         + QStringLiteral("('2024/03/15 00:00:00', '0100', 1, '12:00:00', '離線核銷', 'MVP票券', "
                          "85, 'MVP0100')")});
    stores.writeDatabase(
        QStringLiteral("C00"),
        {kColumns
         + QStringLiteral("('2024/03/15 00:00:00', '0100', 1, '12:00:00', 'D01', '美式咖啡', "
                          "60, '')")});

    const QString csv = suite.output(QStringLiteral("mvp.csv"));
    // The store list names only S03: every store is read all the same.
    const BatchRun run = suite.run({QStringLiteral("mvp"), QStringLiteral("--from"),
                                    QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                    QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                    QStringLiteral("S03"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv),
              QStringList({
                  QStringLiteral("MVP未核銷票券報表,,,,,,,,,"),
                  QStringLiteral("統計日期：2024/03/01 - 2024/03/31,,,,,,,,,"),
                  QStringLiteral("店代號,日期,時間,帳單號,票號,ItemCode,成本價,,,"),
                  QStringLiteral("S02,2024/03/01,09:30:00,0001,,離線核銷,85,,,"),
                  // The table's separators in a ticket number stay, full-width.
                  QStringLiteral("S02,2024/03/01,18:00:00,0002,MVP｜0002；b,離線核銷,85,,,"),
                  QStringLiteral("S02,2024/03/31,20:15:00,0003,MVP0003,離線核銷,120.5,,,"),
                  QStringLiteral("S01,2024/03/15,12:00:00,0100,MVP0100,離線核銷,85,,,"),
              }));

    // Dates are checked as for every report of the frame.
    const BatchRun reversed
        = suite.run({QStringLiteral("MVP"), QStringLiteral("--from"), QStringLiteral("2024/03/02"),
                     QStringLiteral("--to"), QStringLiteral("2024/03/01"), QStringLiteral("--csv"),
                     csv});
    EXPECT_EQ(reversed.exitCode, 3);
    EXPECT_TRUE(reversed.saidOnStderr(QStringLiteral("日期輸入錯誤")))
        << reversed.err.toStdString();
}

} // namespace
