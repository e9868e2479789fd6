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
        return selection.selectStoreToGrid(fgStore, [&] { return selection.selectStore(user); });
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

    // Each list row as "tag zone store".
    QStringList listRows() const
    {
        const Grid &list = selection.list();
        QStringList rows;
        for (int row = 1; row < list.rowCount(); ++row)
            rows << list.rowTag(row) + QLatin1Char(' ') + list.text(row, 0) + QLatin1Char(' ')
                    + list.text(row, 1);
        return rows;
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
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.fixedRowCount(), 1);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("區域別"));
    EXPECT_EQ(list.text(0, 1), QStringLiteral("店代號"));
    // Zone "XXX" is left out; "N'1" reaches its stores through a quoted literal.
    EXPECT_EQ(listRows(),
              (QStringList {QStringLiteral("X 01 "), QStringLiteral("I 01 S09"),
                            QStringLiteral("I 01 S01"), QStringLiteral("I 01 S02"),
                            QStringLiteral("X 02 "), QStringLiteral("I 02 T01"),
                            QStringLiteral("X N'1 "), QStringLiteral("I N'1 Q01")}));
    for (int row = 1; row < list.rowCount(); ++row) {
        EXPECT_EQ(list.isOutlineNode(row), list.rowTag(row) == StoreSelection::ZoneTag) << row;
        EXPECT_FALSE(list.isRowHidden(row)) << row;
        EXPECT_FALSE(list.isRowSelected(row)) << row;
    }
    EXPECT_EQ(selection.current().row(), -1);
    EXPECT_EQ(selection.mode(), StoreSelection::SelectStoreMode);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StoreSelectionTest, MarkedStoresArriveInListOrderWhateverTheClickOrder)
{
    openHeadOffice(kStores);
    fgStore.setColumnTitles(QStringLiteral("店代號"));
    bool hidden = false;
    const bool confirmed = chooseStores([&] {
        clickStore("Q01");
        clickStore("S02");
        clickStore("S09");
        EXPECT_EQ(selection.doneFlag(), QStringLiteral("Y"));
        hidden = selection.okClicked(); // S09 is current
    });
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen(),
              (QStringList {QStringLiteral("S09"), QStringLiteral("S02"), QStringLiteral("Q01")}));
    EXPECT_EQ(fgStore.text(0, 0), QStringLiteral("店代號"));

    // Marked rows are painted light cyan across both cells, the others not.
    const Grid &list = selection.list();
    for (int row = 1; row < list.rowCount(); ++row) {
        const bool marked = list.isRowSelected(row);
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(list.cellBackground(row, column),
                      marked ? std::optional<int>(0xFFFF80) : std::nullopt)
                << row << ',' << column;
    }
}

TEST_F(StoreSelectionTest, StoreClickedTwiceIsUnmarkedButStillConfirms)
{
    openHeadOffice(kStores);
    bool hidden = false;
    const bool confirmed = chooseStores([&] {
        clickStore("T01");
        clickStore("T01");
        hidden = selection.okClicked();
    });
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(fgStore.rowCount(), 1);
    const int row = rowOf(QStringLiteral("T01"));
    EXPECT_FALSE(selection.list().isRowSelected(row));
    EXPECT_EQ(selection.list().cellBackground(row, 1), std::nullopt);
}

TEST_F(StoreSelectionTest, ZoneRowFoldsItsStoresAndKeepsTheDialogOpen)
{
    openHeadOffice(kStores);
    chooseStores([&] {
        const Grid &list = selection.list();
        const int zone = list.findRow(QStringLiteral("01"), 0, 1);
        click(zone);
        EXPECT_TRUE(list.isRowHidden(rowOf(QStringLiteral("S01"))));
        EXPECT_FALSE(list.isRowHidden(rowOf(QStringLiteral("T01"))));
        EXPECT_FALSE(selection.okClicked());
        click(zone);
        EXPECT_FALSE(list.isRowHidden(rowOf(QStringLiteral("S01"))));
        EXPECT_FALSE(list.isRowSelected(zone));
        EXPECT_EQ(selection.doneFlag(), QString());
        EXPECT_FALSE(selection.okClicked());
    });
}

TEST_F(StoreSelectionTest, OkWithoutCurrentRowHidesOnlyWhenSelectAllIsChecked)
{
    openHeadOffice(kStores);
    chooseStores([&] {
        EXPECT_FALSE(selection.okClicked());
        selection.selectAllClicked(true);
        EXPECT_TRUE(selection.okClicked());
    });
}

TEST_F(StoreSelectionTest, CancelLeavesNoStoreEvenAfterAnEarlierSelection)
{
    openHeadOffice(kStores);
    ASSERT_TRUE(chooseStores([&] {
        clickStore("S01");
        selection.okClicked();
    }));
    ASSERT_EQ(chosen(), QStringList {QStringLiteral("S01")});

    EXPECT_FALSE(chooseStores([&] {
        // Marks from the last opening are gone.
        EXPECT_FALSE(selection.list().isRowSelected(rowOf(QStringLiteral("S01"))));
        clickStore("S02");
        selection.cancelClicked();
    }));
    EXPECT_EQ(fgStore.rowCount(), 1);
}

TEST_F(StoreSelectionTest, SelectAllMarksEveryStoreOfEveryZoneFoldedOrNot)
{
    openHeadOffice(kStores);
    EXPECT_TRUE(chooseStores([&] {
        click(selection.list().findRow(QStringLiteral("02"), 0, 1)); // fold zone 02
        selection.setCurrentRow(-1);
        selection.selectAllClicked(true);
        EXPECT_TRUE(selection.okClicked());
    }));
    EXPECT_EQ(chosen(),
              (QStringList {QStringLiteral("S09"), QStringLiteral("S01"), QStringLiteral("S02"),
                            QStringLiteral("T01"), QStringLiteral("Q01")}));
    const Grid &list = selection.list();
    for (int row = 1; row < list.rowCount(); ++row)
        EXPECT_EQ(list.isRowSelected(row), list.rowTag(row) == StoreSelection::StoreTag) << row;
}

TEST_F(StoreSelectionTest, UncheckingSelectAllClearsEveryMarkAndTheDoneFlag)
{
    openHeadOffice(kStores);
    EXPECT_FALSE(chooseStores([&] {
        clickStore("S01");
        selection.selectAllClicked(true);
        selection.selectAllClicked(false);
        EXPECT_EQ(selection.doneFlag(), QStringLiteral("N"));
        // A store row is current, so the dialog closes, but nothing was confirmed.
        EXPECT_TRUE(selection.okClicked());
    }));
    EXPECT_EQ(fgStore.rowCount(), 1);
    const Grid &list = selection.list();
    for (int row = 1; row < list.rowCount(); ++row) {
        EXPECT_FALSE(list.isRowSelected(row)) << row;
        EXPECT_EQ(list.cellBackground(row, 0), std::nullopt) << row;
    }
}

TEST_F(StoreSelectionTest, CheckedBoxKeepsItsStateButMarksNothingAtTheNextOpening)
{
    openHeadOffice(kStores);
    chooseStores([&] {
        selection.selectAllClicked(true);
        selection.okClicked();
    });
    EXPECT_FALSE(chooseStores([&] {
        EXPECT_TRUE(selection.selectAllChecked());
        EXPECT_EQ(selection.doneFlag(), QString());
        EXPECT_FALSE(selection.list().isRowSelected(rowOf(QStringLiteral("S01"))));
        // Still checked: with no current row "確定" closes, yet nothing was chosen.
        EXPECT_TRUE(selection.okClicked());
    }));
    EXPECT_EQ(fgStore.rowCount(), 1);
}

TEST_F(StoreSelectionTest, WithoutStoresSelectAllConfirmsAnEmptySelection)
{
    openHeadOffice(QString());
    EXPECT_TRUE(chooseStores([&] {
        EXPECT_EQ(selection.list().rowCount(), 1);
        selection.selectAllClicked(true);
        EXPECT_TRUE(selection.okClicked());
    }));
    EXPECT_EQ(fgStore.rowCount(), 1);

    // Unchecking an empty list still counts as done.
    selection.selectAllClicked(false);
    EXPECT_EQ(selection.doneFlag(), QStringLiteral("Y"));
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
    EXPECT_EQ(listRows(), QStringList {QStringLiteral("X 01 ")});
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
