// The work-table loader and the store figures of report D on a SQLite head
// office: what each load leaves in the table, and the failures that are
// reported without ending the caller.

#include "reports/WorkTableLoader.h"
#include "reports/ReportCriteria.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "shell/Grid.h"

#include "DbTestSupport.h"
#include "SessionSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// Both test groups below share this head office: a SQLite file holding four small tables, and a
// session over it that shows dates in the "CC/MM/DD" form and records message boxes in ui instead
// of showing them.
class HeadOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = suite.path(QStringLiteral("HQ.db"));
        // xxCODE code 20 has a NULL description and NULL dates, so the tests can check what an
        // empty field turns into. Dsales S01 over March adds up to order 1500, service 100,
        // discount 50, 4 customers, DOAmt 20 and itemfreeamt 40. ORDERSUM carries a negative-price
        // row and another store's row, which the figures must leave out.
        test::makeSqliteFile(
            file,
            QStringLiteral(
                "create table xxCODE (CodeType varchar(20), Code varchar(20), Dscp varchar(60),"
                " UpdDate date, OPDate date);"
                "insert into xxCODE values ('KPTYPE', '10', '麵包', '2006/03/15 00:00:00',"
                " '2006/03/15 00:00:00'), ('KPTYPE', '20', NULL, NULL, NULL),"
                " ('KPTYPE', '30', '飲料', '2006/03/16 00:00:00', '2006/03/16 00:00:00');"
                "create table Dsales (storeid varchar(10), opdate date, orderamt decimal(14,2),"
                " service decimal(14,2), Discount decimal(14,2), CustTotal integer,"
                " DOAmt decimal(14,2), itemfreeamt decimal(14,2));"
                "insert into Dsales values ('S01', '2006/03/01 00:00:00', 1000, 100, 50, 3, 20,"
                " 30), ('S01', '2006/03/31 00:00:00', 500, 0, 0, 1, 0, 10);"
                "create table ORDERSUM (storeid varchar(10), OPDate date, KPType varchar(10),"
                " Price decimal(14,2), Qty integer, Amt decimal(14,2));"
                "insert into ORDERSUM values ('S01', '2006/03/01 00:00:00', '10', 40, 5, 200),"
                " ('S01', '2006/03/02 00:00:00', '10', -40, 1, -40),"
                " ('S02', '2006/03/02 00:00:00', '10', 40, 9, 360);"
                "create table kptypesum (storeid varchar(10), OPDate date, KPType varchar(10),"
                " ItemFreeAmt decimal(14,2));"
                "insert into kptypesum values ('S01', '2006/03/01 00:00:00', '10', 12.5);"));
        auto headOffice = std::make_shared<db::Connection>(
            QStringLiteral("Provider=SQLite;Data Source=") + file);
        headOffice->open();
        // The session takes ownership of the open connection.
        session
            = test::makeSession(ui, DateDisplay {QStringLiteral("CC/MM/DD"), QStringLiteral("/")},
                                std::move(headOffice));
        SetDBType();
    }

    test::ScopedRecordingUi ui;
    std::unique_ptr<reports::Session> session;
    test::SuiteFolder suite;
};

using LoadFGTest = HeadOfficeTest;

TEST_F(LoadFGTest, WhatEachLoadLeavesInTheTable)
{
    // Codes 10, 20 and 30 come back in this order, two fields each.
    const QString threeRows = QStringLiteral("select Code, Dscp from xxCODE order by Code");
    const QString noRow = QStringLiteral("select Code, Dscp from xxCODE where Code = 'none'");
    struct Case
    {
        const char *what;
        QString sql;
        bool append;
        bool result;
        // rows and columns count the title row and describe the table after the load.
        int rows;
        int columns;
    };
    // Every case starts from a table with its title row, one old row and
    // five columns.
    const Case cases[] = {
        {"three rows of two fields replace the old row", threeRows, false, true, 4, 2},
        {"appended after the old row", threeRows, true, true, 5, 2},
        {"no row: cut back to the title row, width kept", noRow, false, false, 1, 5},
        {"no row, appending: unchanged", noRow, true, false, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A title row, one old row holding "old" in its first cell, and five columns.
        Grid table(2, 5);
        table.setText(1, 0, QStringLiteral("old"));
        EXPECT_EQ(reports::LoadFG(*session, table, c.sql, c.append), c.result);
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(table.columnCount(), c.columns);
        // Updates are enabled again after every case, on success and on an empty result alike.
        EXPECT_TRUE(table.updatesEnabled());
        if (c.result) {
            // The three loaded rows are always the last three. Replacing gives 4 - 3 = 1, right
            // under the title row; appending gives 5 - 3 = 2, after the old row.
            const int first = c.rows - 3;
            EXPECT_EQ(table.text(first, 0), QStringLiteral("10"));
            EXPECT_EQ(table.text(first, 1), QStringLiteral("麵包"));
            // Code 20's description is NULL, which is loaded as empty text.
            EXPECT_EQ(table.text(first + 1, 1), QString()); // NULL
            EXPECT_EQ(table.text(first + 2, 0), QStringLiteral("30"));
        }
        if (c.append) {
            EXPECT_EQ(table.text(1, 0), QStringLiteral("old"));
        }
    }
    // An empty result makes LoadFG return false, but it shows no box, unlike the rejected
    // statement below.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LoadFGTest, DateFieldsInDisplayFormButTheUpdateStamp)
{
    Grid table;
    ASSERT_TRUE(reports::LoadFG(
        *session, table, QStringLiteral("select OPDate, UpdDate, Code from xxCODE order by Code")));
    // OPDate is shown in the display form, with 2006 as 95. UpdDate keeps its stored form. The
    // NULL OPDate of code 20 becomes empty text.
    EXPECT_EQ(table.text(1, 0), QStringLiteral("95/03/15"));
    EXPECT_EQ(table.text(1, 1), QStringLiteral("2006/03/15"));
    EXPECT_EQ(table.text(2, 0), QString());
    EXPECT_EQ(table.text(3, 0), QStringLiteral("95/03/16"));
}

TEST_F(LoadFGTest, RejectedStatementKeepsTheTableAndShowsIt)
{
    Grid table(3, 4);
    table.setText(2, 3, QStringLiteral("kept"));
    const QString sql = QStringLiteral("select Code from NoSuchTable");
    // The failing statement leaves the 3 by 4 table and its text as they were.
    EXPECT_FALSE(reports::LoadFG(*session, table, sql));
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.text(2, 3), QStringLiteral("kept"));
    EXPECT_TRUE(table.updatesEnabled());

    ASSERT_EQ(ui.boxes.size(), 1u);
    // The error log holds the label, a CR LF and the statement as one text. The box check below
    // only needs both parts to be present somewhere in it.
    const QString stated = QStringLiteral("LoadFG\r\npvSQL:") + sql;
    const QString shown = ui.boxes[0].text;
    EXPECT_TRUE(shown.contains(QLatin1String("LoadFG"))
                && shown.contains(QStringLiteral("pvSQL:") + sql))
        << shown.toStdString();
    EXPECT_TRUE(suite.errorLog().contains(stated)) << suite.errorLog().toStdString();
}

using DayFiguresTest = HeadOfficeTest;

TEST_F(DayFiguresTest, StoreTotalsWithAndWithoutComplimentaryItems)
{
    struct Case
    {
        const char *flag;
        double order, discounts, net, customers, average;
    };
    // Order 1500, service 100, discount 50, reductions 20, complimentary 40,
    // 4 customers. Only "Y" adds the complimentary amount.
    const Case cases[] = {
        {"Y", 1540, 70, 1570, 4, 393},
        {"y", 1500, 70, 1530, 4, 383},
        {"", 1500, 70, 1530, 4, 383},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        reports::ReportCriteria criteria;
        criteria.chkFreeAmt2 = QString::fromLatin1(c.flag);
        // Starting at -1 shows that the call writes every output.
        double order = -1, discounts = -1, net = -1, customers = -1, average = -1;
        EXPECT_TRUE(criteria.CalcDay_U_Total(QStringLiteral("S01"), QStringLiteral("2006/03/01"),
                                             QStringLiteral("2006/03/31"), order, discounts, net,
                                             customers, average));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(discounts, c.discounts);
        EXPECT_EQ(net, c.net);
        EXPECT_EQ(customers, c.customers);
        EXPECT_EQ(average, c.average);

        // Items of a negative price are left out; the complimentary amount
        // of the department follows the same flag.
        double quantity = -1;
        // Only the S01 row of price 40 counts, giving quantity 5 and amount 200. The S02 row and
        // the negative-price row are left out. The "Y" flag adds kptypesum's 12.5.
        EXPECT_EQ(criteria.CalcDayKPType(QStringLiteral("S01"), QStringLiteral("2006/03/01"),
                                         QStringLiteral("2006/03/31"), QStringLiteral("10"),
                                         &quantity),
                  criteria.chkFreeAmt2 == QLatin1String("Y") ? 212.5 : 200);
        EXPECT_EQ(quantity, 5);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DayFiguresTest, FailuresAreShownUnderTheirOwnLabels)
{
    session->headOffice().execute(QStringLiteral("drop table kptypesum"));
    // Only xxCODE and ORDERSUM are left, so both calculations below fail.
    session->headOffice().execute(QStringLiteral("drop table Dsales"));
    reports::ReportCriteria criteria;
    double order = -1, discounts = -1, net = -1, customers = -1, average = -1;
    EXPECT_FALSE(criteria.CalcDay_U_Total(QStringLiteral("S01"), QStringLiteral("2006/03/01"),
                                          QStringLiteral("2006/03/31"), order, discounts, net,
                                          customers, average));
    // On failure CalcDay_U_Total sets its outputs to 0 rather than leaving them alone.
    EXPECT_EQ(order, 0);
    EXPECT_EQ(average, 0);

    double quantity = -1;
    EXPECT_EQ(criteria.CalcDayKPType(QStringLiteral("S01"), QStringLiteral("2006/03/01"),
                                     QStringLiteral("2006/03/31"), QStringLiteral("10"), &quantity),
              0);
    // CalcDayKPType returns 0 and leaves the quantity untouched.
    EXPECT_EQ(quantity, -1);

    // One box per failed call. The error log names each one under its own label.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("fmQM0306_CalcDay_U_Total")));
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("fmQM0306_CalcDayKPType")));
}

} // namespace
