// The dormant Q-card member list through the batch mode: the Q-card members
// of the selected stores whose card is on no check of those stores in the
// range, in card-number order.

#include "BatchSuite.h"

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

TEST(DormantQCardTest, MembersWithoutChecksAtTheSelectedStores)
{
    BatchSuite suite;
    ASSERT_TRUE(suite.create());
    suite.execute({
        QStringLiteral("delete from Store"),
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                       "('S01', '一店', '01', 1, 'S01'), ('S02', '二店', '01', 2, 'S02'), "
                       "('S03', '三店', '01', 3, 'S03')"),
        QStringLiteral("delete from cust"),
        QStringLiteral(
            "insert into cust (CustNo, CustName, Tel1, Tel2, Mobile, FmComID) values "
            // No check at all.
            "('9081726300000010', '周杰', '02-2222-0010', '02-2222-0011', '0910000010', 'S02'), "
            // A check in the range, but at a store not selected.
            "('9081726300000005', '王小明', '02-1111-0005', '', '0911000005', 'S01'), "
            // Checks in the range at a selected store, its own or another,
            // on the first and on the last day.
            "('9081726300000003', '李大華', '02-1111-0003', NULL, NULL, 'S01'), "
            "('9081726300000004', '陳美麗', '02-1111-0004', NULL, NULL, 'S02'), "
            "('9081726300000006', '趙六', '02-1111-0006', NULL, NULL, 'S02'), "
            "('9081726300000007', '孫七', '02-1111-0007', NULL, NULL, 'S01'), "
            // Its source store is not selected.
            "('9081726300000001', '林志強', '02-1111-0001', NULL, NULL, 'S03'), "
            // Not a Q card.
            "('1234567800000001', '張三', '02-1111-0000', NULL, NULL, 'S01'), "
            // Checks only before and after the range; no telephone at all.
            "('9081726300000002', '黃小玉', NULL, '', NULL, 'S02')"),
        QStringLiteral("delete from OCHECK"),
        QStringLiteral("insert into OCHECK (StoreID, OPDate, CheckNo, VIPNo) values "
                       "('S03', '2024/03/10 00:00:00', 'Q01', '9081726300000005'), "
                       "('S02', '2024/03/11 00:00:00', 'Q01', '9081726300000003'), "
                       "('S01', '2024/03/12 00:00:00', 'Q01', '9081726300000004'), "
                       "('S02', '2024/03/31 00:00:00', 'Q02', '9081726300000006'), "
                       "('S01', '2024/03/01 00:00:00', 'Q02', '9081726300000007'), "
                       "('S01', '2024/02/29 00:00:00', 'Q01', '9081726300000002'), "
                       "('S02', '2024/04/01 00:00:00', 'Q01', '9081726300000002'), "
                       // Checks without a card, with another kind of card.
                       "('S01', '2024/03/13 00:00:00', 'Q03', ''), "
                       "('S01', '2024/03/14 00:00:00', 'Q04', NULL), "
                       "('S01', '2024/03/15 00:00:00', 'Q05', '1234567800000001')"),
    });
    suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    const QString csv = suite.output(QStringLiteral("qcard.csv"));
    const QString pdf = suite.output(QStringLiteral("qcard.pdf"));
    const BatchRun run = suite.run(
        {QStringLiteral("qcard"), QStringLiteral("--from"), QStringLiteral("2024/03/01"),
         QStringLiteral("--to"), QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
         QStringLiteral("S01,S02"), QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(suite.csvLines(csv),
              QStringList({QStringLiteral("Q卡未消費明細表,,,,,"),
                           QStringLiteral("統計日期:2024/03/01 - 2024/03/31,,,,,"),
                           QStringLiteral("\"分店名稱:S01,S02\",,,,,"),
                           QStringLiteral("卡號,姓名,電話1,電話2,手機,來源別"),
                           QStringLiteral("9081726300000002,黃小玉,,,,S02"),
                           QStringLiteral("9081726300000005,王小明,02-1111-0005,,0911000005,S01"),
                           QStringLiteral("9081726300000010,周杰,02-2222-0010,02-2222-0011,"
                                          "0910000010,S02")}));

    // The page footer names the program without a report tag.
    const QString text = rzt::test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("程式編號:rzt0301"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("rzt0301("))) << text.toStdString();
}

} // namespace
