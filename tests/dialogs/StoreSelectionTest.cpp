#include "dialogs/StoreSelection.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Schema.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rzt;
using rzt::dialogs::StoreSelection;

namespace {

// Stores in an order that differs from both the id order and the order of
// insertion, a zone whose number holds a quote, and the excluded zone.
const QString kStores
    = QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo) values"
                     " ('S02', 'b', '01', 2), ('S09', 'c', '01', 1), ('S01', 'a', '01', 2),"
                     " ('X01', 'x', 'XXX', 1),"
                     " ('T01', 't', '02', 1),"
                     " ('Q01', 'q', 'N''1', 1);");

class StoreSelectionTest : public ::testing::Test
{
protected:
    void openHeadOffice(const QString &rows)
    {
        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=SQLite;Data Source=") + suite.path(QStringLiteral("HQ.db")));
        globals().gCnn->open();
        SetDBType();
        db::runScript(*globals().gCnn,
                      db::schemaScript(QStringLiteral("headoffice"), db::Backend::Sqlite));
        if (!rows.isEmpty())
            db::runScript(*globals().gCnn, rows);
        selection.load();
    }

    // One press of the main window's button; user acts while the dialog is
    // shown.
    bool chooseStores(const std::function<void()> &user)
    {
        return selection.selectStoreToGrid(fgStore,
                                           [&] { return selection.selectStore(fgStore, user); });
    }

    int rowOf(const QString &storeId) const { return selection.list().findRow(storeId, 1, 1); }
    void click(int row) { selection.listClicked(row, 1); }
    void clickStore(const char *storeId) { click(rowOf(QLatin1String(storeId))); }

    QStringList chosen() const
    {
        QStringList ids;
        for (int row = 1; row < fgStore.rowCount(); ++row)
            ids << fgStore.text(row, 0);
        return ids;
    }

    // Each list row as "tag zone store name".
    QStringList listRows() const
    {
        const Grid &list = selection.list();
        QStringList rows;
        for (int row = 1; row < list.rowCount(); ++row)
            rows << QStringList {list.rowTag(row), list.text(row, 0), list.text(row, 1),
                                 list.text(row, 2)}
                        .join(QLatin1Char(' '));
        return rows;
    }

    QStringList marked() const
    {
        const Grid &list = selection.list();
        QStringList ids;
        for (int row = 1; row < list.rowCount(); ++row) {
            if (list.isRowSelected(row))
                ids << list.text(row, 1);
        }
        return ids;
    }

    test::SuiteFolder suite;
    test::ScopedRecordingUi ui;
    StoreSelection selection {globals()};
    Grid fgStore;
};

TEST_F(StoreSelectionTest, ListsZonesAsNodesFollowedByTheirStoresInListOrder)
{
    openHeadOffice(kStores);
    EXPECT_FALSE(chooseStores([] {}));

    const Grid &list = selection.list();
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.fixedRowCount(), 1);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("區域別"));
    EXPECT_EQ(list.text(0, 1), QStringLiteral("店代號"));
    EXPECT_EQ(list.text(0, 2), QStringLiteral("店名"));
    // Zone "XXX" is left out; "N'1" reaches its stores through a quoted literal.
    EXPECT_EQ(listRows(),
              (QStringList {QStringLiteral("X 01  "), QStringLiteral("I 01 S09 c"),
                            QStringLiteral("I 01 S01 a"), QStringLiteral("I 01 S02 b"),
                            QStringLiteral("X 02  "), QStringLiteral("I 02 T01 t"),
                            QStringLiteral("X N'1  "), QStringLiteral("I N'1 Q01 q")}));
    for (int row = 1; row < list.rowCount(); ++row) {
        EXPECT_EQ(list.isOutlineNode(row), list.rowTag(row) == StoreSelection::ZoneTag) << row;
        EXPECT_FALSE(list.isRowHidden(row)) << row;
        EXPECT_FALSE(list.isRowSelected(row)) << row;
    }
    EXPECT_EQ(selection.current().row(), -1);
    EXPECT_EQ(selection.mode(), StoreSelection::SelectStoreMode);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StoreSelectionTest, AStoreTableWithoutNamesStillListsItsStores)
{
    openHeadOffice(QString());
    globals().gCnn->execute(QStringLiteral("drop table Store"));
    globals().gCnn->execute(
        QStringLiteral("create table Store (StoreID varchar(10), ZoneNo varchar(10), "
                       "ListNo integer)"));
    globals().gCnn->execute(QStringLiteral("insert into Store values ('S01', '01', 1)"));
    EXPECT_FALSE(chooseStores([] {}));
    EXPECT_EQ(listRows(), (QStringList {QStringLiteral("X 01  "), QStringLiteral("I 01 S01 ")}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StoreSelectionTest, MarkedStoresArriveInListOrderWhateverTheClickOrder)
{
    openHeadOffice(kStores);
    fgStore.setColumnTitles(QStringLiteral("店代號"));
    const bool confirmed = chooseStores([&] {
        clickStore("Q01");
        clickStore("S02");
        clickStore("S09");
        selection.okClicked();
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen(),
              (QStringList {QStringLiteral("S09"), QStringLiteral("S02"), QStringLiteral("Q01")}));
    EXPECT_EQ(fgStore.text(0, 0), QStringLiteral("店代號"));

    // Marked rows are painted light cyan across every cell, the others not.
    const Grid &list = selection.list();
    for (int row = 1; row < list.rowCount(); ++row) {
        const bool isMarked = list.isRowSelected(row);
        for (int column = 0; column < list.columnCount(); ++column)
            EXPECT_EQ(list.cellBackground(row, column),
                      isMarked ? std::optional<int>(0xFFFF80) : std::nullopt)
                << row << ',' << column;
    }
}

// "確定" confirms the marks as they stand whatever row is current: none, a
// zone row (which only folds when clicked), a store row; a store clicked
// twice is unmarked and so left out.
TEST_F(StoreSelectionTest, OkConfirmsTheMarksWhateverRowIsCurrent)
{
    openHeadOffice(kStores);
    struct Case
    {
        const char *current; // a store id, a zone number, or "" for no row
        QStringList expected;
    };
    const QList<Case> cases {
        {"", {QStringLiteral("S01"), QStringLiteral("T01")}},
        {"02", {QStringLiteral("S01"), QStringLiteral("T01")}},
        {"T01", {QStringLiteral("S01"), QStringLiteral("T01")}},
    };
    for (const Case &c : cases) {
        fgStore.setRowCount(1);
        const bool confirmed = chooseStores([&] {
            clickStore("S01");
            clickStore("T01");
            clickStore("S02");
            clickStore("S02");
            const QString current = QLatin1String(c.current);
            if (current.isEmpty()) {
                selection.setCurrentRow(-1);
            } else if (rowOf(current) > 0) {
                selection.setCurrentRow(rowOf(current));
            } else {
                const int zone = selection.list().findRow(current, 0, 1);
                click(zone);
                EXPECT_TRUE(selection.list().isRowHidden(rowOf(QStringLiteral("T01"))));
                EXPECT_FALSE(selection.list().isRowSelected(zone));
            }
            selection.okClicked();
        });
        EXPECT_TRUE(confirmed) << c.current;
        EXPECT_EQ(chosen(), c.expected) << c.current;
    }
}

// Reopening shows the chosen stores marked; "&X取消" (and Esc, and the close
// box, which the window sends the same way) keeps them, whatever was
// clicked meanwhile. Ids the list no longer holds stay until a "確定".
TEST_F(StoreSelectionTest, ReopeningMarksTheChosenStoresAndCancelKeepsThem)
{
    openHeadOffice(kStores);
    ASSERT_TRUE(chooseStores([&] {
        clickStore("S01");
        clickStore("Q01");
        selection.okClicked();
    }));
    fgStore.appendRow(QStringLiteral("GONE"));

    EXPECT_FALSE(chooseStores([&] {
        EXPECT_EQ(marked(), (QStringList {QStringLiteral("S01"), QStringLiteral("Q01")}));
        EXPECT_FALSE(selection.allMarked());
        clickStore("S02");
        clickStore("S01");
        selection.cancelClicked();
    }));
    EXPECT_EQ(chosen(),
              (QStringList {QStringLiteral("S01"), QStringLiteral("Q01"), QStringLiteral("GONE")}));

    // Closed without any button: the same.
    EXPECT_FALSE(chooseStores([] {}));
    EXPECT_EQ(chosen().size(), 3);

    // Reopened and confirmed as it opened: the stores the list holds.
    EXPECT_TRUE(chooseStores([&] { selection.okClicked(); }));
    EXPECT_EQ(chosen(), (QStringList {QStringLiteral("S01"), QStringLiteral("Q01")}));
}

TEST_F(StoreSelectionTest, SelectAllMarksEveryStoreOfEveryZoneFoldedOrNot)
{
    openHeadOffice(kStores);
    EXPECT_TRUE(chooseStores([&] {
        click(selection.list().findRow(QStringLiteral("02"), 0, 1)); // fold zone 02
        selection.setCurrentRow(-1);
        selection.selectAllClicked(true);
        selection.okClicked();
    }));
    EXPECT_EQ(chosen(),
              (QStringList {QStringLiteral("S09"), QStringLiteral("S01"), QStringLiteral("S02"),
                            QStringLiteral("T01"), QStringLiteral("Q01")}));
    const Grid &list = selection.list();
    for (int row = 1; row < list.rowCount(); ++row)
        EXPECT_EQ(list.isRowSelected(row), list.rowTag(row) == StoreSelection::StoreTag) << row;
}

// The box is ticked exactly when every store is marked, at the opening and
// after each click; the zone rows count their marked stores.
TEST_F(StoreSelectionTest, TheBoxAndTheZoneCountsTellWhatIsMarked)
{
    openHeadOffice(kStores);
    ASSERT_TRUE(chooseStores([&] {
        selection.selectAllClicked(true);
        selection.okClicked();
    }));
    const Grid &list = selection.list();
    const int zone01 = list.findRow(QStringLiteral("01"), 0, 1);
    const int zone02 = list.findRow(QStringLiteral("02"), 0, 1);
    chooseStores([&] {
        EXPECT_TRUE(selection.allMarked());
        EXPECT_EQ(selection.zoneCount(zone01).marked, 3);
        clickStore("S02");
        EXPECT_FALSE(selection.allMarked());
        EXPECT_EQ(selection.zoneCount(zone01).marked, 2);
        EXPECT_EQ(selection.zoneCount(zone01).stores, 3);
        EXPECT_EQ(selection.zoneCount(zone02).marked, 1);
        EXPECT_EQ(selection.zoneCount(zone02).stores, 1);
        clickStore("S02");
        EXPECT_TRUE(selection.allMarked());
        // Unticking clears every mark; "確定" then chooses no store.
        selection.selectAllClicked(false);
        EXPECT_EQ(marked(), QStringList());
        EXPECT_FALSE(selection.allMarked());
        selection.okClicked();
    });
    EXPECT_EQ(fgStore.rowCount(), 1);
    for (int row = 1; row < list.rowCount(); ++row)
        EXPECT_EQ(list.cellBackground(row, 0), std::nullopt) << row;
}

TEST_F(StoreSelectionTest, WithoutStoresTheBoxIsNotTickedAndOkConfirmsAnEmptySelection)
{
    openHeadOffice(QString());
    EXPECT_TRUE(chooseStores([&] {
        EXPECT_EQ(selection.list().rowCount(), 1);
        EXPECT_FALSE(selection.allMarked());
        selection.selectAllClicked(true);
        EXPECT_FALSE(selection.allMarked());
        selection.okClicked();
    }));
    EXPECT_EQ(fgStore.rowCount(), 1);
}

TEST_F(StoreSelectionTest, FailingStatementKeepsTheRowsSoFarAndIsShown)
{
    openHeadOffice(kStores);
    // A zone table of stores that the second statement cannot read.
    globals().gCnn->execute(QStringLiteral("alter table Store rename to StoreOld"));
    globals().gCnn->execute(QStringLiteral(
        "create table Store (ZoneNo varchar(10), ListNo integer)")); // no StoreID column
    globals().gCnn->execute(QStringLiteral("insert into Store values ('01', 1)"));

    bool shown = false;
    EXPECT_FALSE(chooseStores([&] { shown = true; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(listRows(), QStringList {QStringLiteral("X 01  ")});
    ASSERT_EQ(ui.boxes.size(), 1U);
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(StoreDisp)")));
}

TEST_F(StoreSelectionTest, FailureWhileCopyingAnswersFalseWithTheRowsSoFar)
{
    openHeadOffice(kStores);
    fgStore.setColumnCount(0); // no column 0 to write a store id into
    fgStore.setFixedRowCount(1);
    EXPECT_FALSE(chooseStores([&] {
        clickStore("S01");
        selection.okClicked();
    }));
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(SelectStoreToGrid)")));
    EXPECT_EQ(ui.boxes.size(), 1U);

    // Without a head-office connection the list stays empty and is reported.
    globals().gCnn.reset();
    EXPECT_FALSE(chooseStores([] {}));
    EXPECT_EQ(selection.list().rowCount(), 1);
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(StoreDisp)")));
}

} // namespace
