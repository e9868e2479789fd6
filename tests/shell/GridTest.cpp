/*
 * Tests Grid, the in-memory table of text cells, together with GridSizes and GridCursor, which
 * work on a Grid. A Grid holds leading fixed rows for column titles and splits appended lines at
 * its column separator. Each row carries a tag, a selection mark, an outline level and a fold
 * state, each cell carries a background colour, and changes are reported through one handler. Bad
 * addresses and negative sizes throw Failure with SubscriptOutOfRange or InvalidCall and leave the
 * grid as it was. The text tests run awkward strings through many random edits and compare the
 * grid with a plain table of strings.
 */
#include "shell/Grid.h"

#include "shell/Failure.h"
#include "shell/GridCursor.h"
#include "shell/GridSizes.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

namespace rzt {
namespace {

using Kind = GridChange::Kind;

// The failure an action throws; a test failure when it throws none.
Failure failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Failure &failure) {
        return failure;
    }
    // Reached only when the action returned normally; the dummy Failure lets the caller's code()
    // checks run on and fail as well.
    ADD_FAILURE() << "no Failure thrown";
    return Failure(0, QString());
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The texts of one row across all columns, fixed rows included, for comparing whole rows at once.
QStringList rowTexts(const Grid &grid, int row)
{
    QStringList texts;
    for (int column = 0; column < grid.columnCount(); ++column)
        texts << grid.text(row, column);
    return texts;
}

// A title row and data rows of three columns, "r<row>c<column>" in each cell.
void fill(Grid &grid, int dataRows)
{
    grid.setColumnTitles(QStringLiteral("A|B|C"));
    for (int row = 1; row <= dataRows; ++row)
        grid.appendRow(QStringLiteral("r%1c0|r%1c1|r%1c2").arg(row));
}

// --- Shape ---------------------------------------------------------------------

TEST(GridShape, NewGridIsOneFixedTitleRow)
{
    Grid grid;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.fixedRowCount(), 1);
}

TEST(GridShape, CuttingToFixedRowsKeepsOnlyTheTitles)
{
    Grid grid;
    fill(grid, 3);
    // Cutting to the fixed row count keeps the title row and its texts, and rows appended
    // afterwards are data rows under that single fixed row.
    grid.setRowCount(grid.fixedRowCount());
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(rowTexts(grid, 0), texts({"A", "B", "C"}));

    grid.appendRow(QStringLiteral("x|y|z"));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRowCount(), 1);
}

TEST(GridShape, RowCountZeroRemovesFixedRowsForGood)
{
    Grid grid;
    fill(grid, 2);
    // Zero rows also takes the fixed row count to zero, and it stays zero when rows come back.
    grid.setRowCount(0);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.fixedRowCount(), 0);

    // Rows added afterwards are data rows, starting at row 0.
    grid.appendRow(QStringLiteral("s1|早班"));
    // Growing to 3 rows adds empty rows, so row 2 is blank, while "s1" stays findable at row 0
    // because there is no title row.
    grid.setRowCount(3);
    EXPECT_EQ(grid.fixedRowCount(), 0);
    EXPECT_EQ(grid.findRow(QStringLiteral("s1"), 0), 0);
    EXPECT_EQ(rowTexts(grid, 2), texts({"", "", ""}));
}

TEST(GridShape, ColumnCountKeepsSurvivingCellsAndDropsTheRest)
{
    Grid grid;
    fill(grid, 2);
    // Column 2 is dropped here, so its texts are gone when setColumnCount(4) brings it back.
    grid.setColumnCount(2);
    EXPECT_EQ(rowTexts(grid, 2), texts({"r2c0", "r2c1"}));

    // A column that comes back is empty, not the text it once held.
    grid.setColumnCount(4);
    EXPECT_EQ(rowTexts(grid, 2), texts({"r2c0", "r2c1", "", ""}));
    grid.appendRow(QStringLiteral("a|b|c|d"));
    EXPECT_EQ(rowTexts(grid, 3), texts({"a", "b", "c", "d"}));
}

TEST(GridShape, FixedRowsBeyondTheRowCountAddRows)
{
    // Arguments are rows, columns and fixed rows. With 0 rows, asking for 2 fixed rows grows the
    // grid to 2 rows.
    Grid grid(0, 2, 0);
    grid.setFixedRowCount(2);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRowCount(), 2);

    // The default fixed row count is limited by the rows that exist, so a grid of 0 rows has 0
    // fixed rows.
    Grid small(0, 3);
    EXPECT_EQ(small.fixedRowCount(), 0);
}

TEST(GridShape, NegativeValuesAreInvalidCalls)
{
    Grid grid;
    const std::vector<std::function<void()>> actions = {
        [&] { grid.setRowCount(-1); },
        [&] { grid.setColumnCount(-1); },
        [&] { grid.setFixedRowCount(-1); },
        [&] { GridSizes(grid).setColumnWidth(0, -1); },
        [&] { GridSizes(grid).setRowHeight(0, -5); },
        [&] { grid.setOutlineNode(0, -1); },
        [] { Grid(-1, 2); },
    };
    // Each negative value throws InvalidCall and leaves the shape at 1 row by 1 column, as checked
    // below.
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(failureOf(actions[i]).code(), FailureCode::InvalidCall) << "action " << i;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 1);
}

// --- Column titles -----------------------------------------------------------------

TEST(GridTitles, MarksSetAlignmentAndAreTakenOffTheTitle)
{
    struct Case
    {
        QString item;
        QString title;
        Qt::Alignment alignment;
    };
    // Only a leading ^, < or > counts as a mark, and only one is removed: "a^b" stays as it is,
    // ">>x" becomes ">x" aligned right, and an item without a mark gets the empty alignment.
    const std::vector<Case> cases = {
        {QStringLiteral("^週日"), QStringLiteral("週日"), Qt::AlignHCenter},
        {QStringLiteral("<店別"), QStringLiteral("店別"), Qt::AlignLeft},
        {QStringLiteral(">金額"), QStringLiteral("金額"), Qt::AlignRight},
        {QStringLiteral("備註"), QStringLiteral("備註"), Qt::Alignment()},
        {QStringLiteral("^"), QString(), Qt::AlignHCenter},
        {QStringLiteral("a^b"), QStringLiteral("a^b"), Qt::Alignment()},
        {QStringLiteral(">>x"), QStringLiteral(">x"), Qt::AlignRight},
    };
    QStringList items;
    for (const Case &c : cases)
        items << c.item;

    // Ten columns shrink to the seven title items, while the row count of 3 and the data in row 1
    // stay.
    Grid grid(3, 10);
    grid.setText(1, 0, QStringLiteral("data"));
    grid.setColumnTitles(items.join(QLatin1Char('|')));

    ASSERT_EQ(grid.columnCount(), static_cast<int>(cases.size()));
    for (int column = 0; column < grid.columnCount(); ++column) {
        const Case &c = cases[static_cast<size_t>(column)];
        EXPECT_EQ(grid.text(0, column), c.title) << c.item.toStdString();
        EXPECT_EQ(grid.columnAlignment(column), c.alignment) << c.item.toStdString();
    }
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("data"));
}

TEST(GridTitles, WeekHeaderGivesSevenCentredColumns)
{
    Grid grid;
    grid.setColumnTitles(QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六"));
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(grid.text(0, 6), QStringLiteral("週六"));
    EXPECT_EQ(grid.columnAlignment(3), Qt::AlignHCenter);
}

TEST(GridTitles, WithoutFixedRowOnlyTheLayoutChanges)
{
    // With no fixed row there is no title row to write, so only the column count and the
    // alignments change, and row 0 keeps "s1".
    Grid grid(2, 1, 0);
    grid.setText(0, 0, QStringLiteral("s1"));
    grid.setColumnTitles(QStringLiteral("<代號|>金額"));
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(rowTexts(grid, 0), texts({"s1", ""}));
    EXPECT_EQ(grid.columnAlignment(1), Qt::AlignRight);

    Grid empty(0, 0, 0);
    empty.setColumnTitles(QStringLiteral("^a|^b"));
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 2);
}

// --- Appending rows ------------------------------------------------------------------

TEST(GridAppend, LineIsSplitAtTheColumnSeparator)
{
    struct Case
    {
        QString columnSeparator;
        QString line;
        QStringList cells;
    };
    // Pieces beyond the three columns are dropped and missing ones become empty cells; a separator
    // at either end leaves an empty cell on that side.
    const std::vector<Case> cases = {
        {QStringLiteral("|"), QStringLiteral("店別|客數|金額"), texts({"店別", "客數", "金額"})},
        {QStringLiteral("|"), QStringLiteral("a|b|c|d|e"), texts({"a", "b", "c"})},
        {QStringLiteral("|"), QStringLiteral("a"), texts({"a", "", ""})},
        {QStringLiteral("|"), QString(), texts({"", "", ""})},
        {QStringLiteral("|"), QStringLiteral("|b|"), texts({"", "b", ""})},
        // The row separator is no cell boundary and is not removed.
        {QStringLiteral("|"), QStringLiteral("a|b;"), texts({"a", "b;", ""})},
        {QStringLiteral("#"), QStringLiteral("a#b|c#d"), texts({"a", "b|c", "d"})},
        {QStringLiteral("|"), QStringLiteral("a#b|c#d"), texts({"a#b", "c#d", ""})},
    };
    for (const Case &c : cases) {
        Grid grid(1, 3);
        // Only the column separator splits a line; the row separator ";" stays inside the cell
        // text.
        grid.setSeparators(c.columnSeparator, QStringLiteral(";"));
        grid.appendRow(c.line);
        ASSERT_EQ(grid.rowCount(), 2) << c.line.toStdString();
        EXPECT_EQ(rowTexts(grid, 1), c.cells)
            << c.columnSeparator.toStdString() << " " << c.line.toStdString();
    }
}

TEST(GridAppend, DefaultSeparatorsAndEmptyOnesRefused)
{
    Grid grid;
    EXPECT_EQ(grid.columnSeparator(), QStringLiteral("|"));
    EXPECT_EQ(grid.rowSeparator(), QStringLiteral(";"));
    // An empty column or row separator is refused with InvalidCall, and the previous separators
    // stay in force.
    EXPECT_EQ(failureOf([&] { grid.setSeparators(QString(), QStringLiteral(";")); }).code(),
              FailureCode::InvalidCall);
    EXPECT_EQ(failureOf([&] { grid.setSeparators(QStringLiteral("#"), QString()); }).code(),
              FailureCode::InvalidCall);
    EXPECT_EQ(grid.columnSeparator(), QStringLiteral("|"));
}

TEST(GridAppend, InsertRowMovesTheRowsBelow)
{
    Grid grid;
    fill(grid, 3);
    // Inserting at row 2 puts the new row there and moves the old row 2 down to row 3; missing
    // cells are filled with empty text.
    grid.insertRow(2, QStringLiteral("new|row"));
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(rowTexts(grid, 2), texts({"new", "row", ""}));
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("r2c0"));

    // insertRow accepts the row count itself, 5 here, as an append. After that the grid has 6
    // rows, so 7 is out of range.
    grid.insertRow(5, QStringLiteral("last"));
    EXPECT_EQ(grid.text(5, 0), QStringLiteral("last"));
    EXPECT_EQ(failureOf([&] { grid.insertRow(7, QString()); }).code(),
              FailureCode::SubscriptOutOfRange);
}

// --- Addresses outside the grid ----------------------------------------------------------

TEST(GridAddress, OutsideTheGridIsSubscriptOutOfRange)
{
    struct Case
    {
        const char *name;
        std::function<void(Grid &)> action;
        QString named; // the bad address as the description gives it
    };
    // Each expected word copies that call's own wording, including its case. Every description
    // must also state the grid's 4 rows: the title row plus the three rows from fill.
    const std::vector<Case> cases = {
        {"text below", [](Grid &g) { g.text(4, 0); }, QStringLiteral("row 4")},
        {"text right", [](Grid &g) { g.text(0, 3); }, QStringLiteral("column 3")},
        {"text negative", [](Grid &g) { g.text(-1, 0); }, QStringLiteral("row -1")},
        {"setText", [](Grid &g) { g.setText(1, 7, QString()); }, QStringLiteral("column 7")},
        {"rowTag", [](Grid &g) { g.rowTag(9); }, QStringLiteral("Row 9")},
        {"setRowSelected", [](Grid &g) { g.setRowSelected(4, true); }, QStringLiteral("Row 4")},
        {"background corner", [](Grid &g) { g.setCellBackground(1, 0, 5, 2, 0xFFFF80); },
         QStringLiteral("row 5")},
        {"columnWidth", [](Grid &g) { GridSizes(g).columnWidth(3); }, QStringLiteral("Column 3")},
        {"setRowHeight", [](Grid &g) { GridSizes(g).setRowHeight(4, 300); },
         QStringLiteral("Row 4")},
        {"setOutlineNode", [](Grid &g) { g.setOutlineNode(4); }, QStringLiteral("Row 4")},
        {"isRowHidden", [](Grid &g) { g.isRowHidden(-2); }, QStringLiteral("Row -2")},
        {"current cell", [](Grid &g) { GridCursor().setCell(g, 1, 3); },
         QStringLiteral("column 3")},
        {"current row", [](Grid &g) { GridCursor().setRow(g, 4); }, QStringLiteral("Row 4")},
        {"columnAlignment", [](Grid &g) { g.columnAlignment(-1); }, QStringLiteral("Column -1")},
        {"findRow column", [](Grid &g) { g.findRow(QString(), 3); }, QStringLiteral("Column 3")},
        {"findRow start", [](Grid &g) { g.findRow(QString(), 0, 5); }, QStringLiteral("row 5")},
        {"autoSize", [](Grid &g) { GridSizes(g).autoSizeColumns(0, 3); },
         QStringLiteral("Column 3")},
    };
    for (const Case &c : cases) {
        Grid grid;
        fill(grid, 3);
        const Failure failure = failureOf([&] { c.action(grid); });
        EXPECT_EQ(failure.code(), FailureCode::SubscriptOutOfRange) << c.name;
        EXPECT_TRUE(failure.description().contains(c.named)) << c.name << ": " << failure.what();
        EXPECT_TRUE(failure.description().contains(QStringLiteral("4 rows")))
            << c.name << ": " << failure.what();
        // A failed call leaves all 4 rows in place.
        EXPECT_EQ(grid.rowCount(), 4) << c.name;
    }
}

TEST(GridAddress, AnEmptyGridHasNoCells)
{
    // With no rows and no columns every address is out of range, findRow included, while
    // autoSizeColumns over no columns does nothing.
    Grid grid(0, 0, 0);
    EXPECT_EQ(failureOf([&] { grid.text(0, 0); }).code(), FailureCode::SubscriptOutOfRange);
    EXPECT_EQ(failureOf([&] { grid.findRow(QString(), 0); }).code(),
              FailureCode::SubscriptOutOfRange);
    GridSizes(grid).autoSizeColumns(); // nothing to size, nothing thrown
}

// --- Outline -------------------------------------------------------------------------------

// The store list: a title row, then zones with their stores below them.
class GridOutline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setColumnTitles(QStringLiteral("區域別|店代號"));
        addZone(QStringLiteral("01"), {QStringLiteral("A01"), QStringLiteral("A02")}); // rows 1-3
        addZone(QStringLiteral("02"), {QStringLiteral("B01")}); // rows 4-5
        addZone(QStringLiteral("03"), {}); // row 6
    }

    // A zone row holds only the zone code and becomes an outline node. Its store rows follow as
    // plain rows until the next node.
    void addZone(const QString &zone, const QStringList &stores)
    {
        grid.appendRow(zone);
        grid.setOutlineNode(grid.rowCount() - 1);
        for (const QString &store : stores)
            grid.appendRow(zone + QLatin1Char('|') + store);
    }

    // Rows whose isRowHidden is true, in order, fixed row included.
    std::vector<int> hiddenRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.isRowHidden(row))
                rows.push_back(row);
        }
        return rows;
    }

    Grid grid;
};

TEST_F(GridOutline, FoldingHidesTheRowsUpToTheNextNode)
{
    EXPECT_EQ(hiddenRows(), std::vector<int>());
    // Folding the node at row 1 hides rows 2 and 3 and stops at node 4. Unfolding it shows them
    // again, while the fold at 4 keeps hiding row 5.
    grid.setFolded(1, true);
    EXPECT_TRUE(grid.isFolded(1));
    EXPECT_EQ(hiddenRows(), std::vector<int>({2, 3}));

    grid.setFolded(4, true);
    EXPECT_EQ(hiddenRows(), std::vector<int>({2, 3, 5}));

    grid.setFolded(1, false);
    EXPECT_FALSE(grid.isFolded(1));
    EXPECT_EQ(hiddenRows(), std::vector<int>({5}));
}

TEST_F(GridOutline, FoldedLastNodeHidesNothingAndRowsAddedLaterFoldAway)
{
    // Row 6 is the last node and has nothing below it, so folding it hides nothing yet. Rows added
    // after it, by append or by growing the row count, fall into its zone and are hidden at once.
    grid.setFolded(6, true);
    EXPECT_EQ(hiddenRows(), std::vector<int>());

    grid.appendRow(QStringLiteral("03|C01"));
    EXPECT_EQ(hiddenRows(), std::vector<int>({7}));
    grid.setRowCount(10);
    EXPECT_EQ(hiddenRows(), std::vector<int>({7, 8, 9}));
    grid.setRowCount(8);

    grid.setFolded(1, true);
    EXPECT_EQ(hiddenRows(), std::vector<int>({2, 3, 7}));
    // The new row 2 lands inside folded zone 1 and is hidden. Everything below moves down one, so
    // the row hidden under node 6 (now 7) becomes row 8.
    grid.insertRow(2, QStringLiteral("01|A00"));
    EXPECT_EQ(hiddenRows(), std::vector<int>({2, 3, 4, 8}));
}

TEST_F(GridOutline, ALowerLevelStaysInsideTheZoneOfItsParent)
{
    // The level-1 node at row 2 folds only row 3. Folding the outer node at row 1 hides rows 2 and
    // 3. Unfolding the outer node brings back the inner fold, so row 3 stays hidden.
    grid.setOutlineNode(2, 1); // A01 heads a sub-zone holding A02
    grid.setFolded(2, true);
    EXPECT_EQ(hiddenRows(), std::vector<int>({3}));

    grid.setFolded(1, true);
    EXPECT_EQ(hiddenRows(), std::vector<int>({2, 3}));

    grid.setFolded(1, false);
    EXPECT_EQ(hiddenRows(), std::vector<int>({3}));
    EXPECT_EQ(grid.outlineLevel(2), 1);
}

TEST_F(GridOutline, OnlyNodesFold)
{
    // Folding a plain row is an InvalidCall. Clearing a node also clears its fold, so its rows
    // show again.
    EXPECT_EQ(failureOf([&] { grid.setFolded(2, true); }).code(), FailureCode::InvalidCall);
    grid.setFolded(1, true);
    grid.clearOutlineNode(1);
    EXPECT_FALSE(grid.isOutlineNode(1));
    EXPECT_FALSE(grid.isFolded(1));
    EXPECT_EQ(hiddenRows(), std::vector<int>());

    // After cutting back to the title row, the new row 1 does not inherit the node mark the old
    // row 1 had.
    grid.setRowCount(grid.fixedRowCount());
    grid.appendRow(QStringLiteral("09"));
    EXPECT_FALSE(grid.isOutlineNode(1));
}

// --- Row marks and colours -----------------------------------------------------------------------

TEST(GridMarks, BackgroundCoversTheRectangleBetweenTwoCorners)
{
    constexpr int lightCyan = 0xFFFF80;
    Grid grid;
    fill(grid, 4);
    // The corners may come in either order: (3,2) and (2,1) cover rows 2-3 and columns 1-2.
    // Passing nullopt clears cells, and columns added back start with no colour.
    grid.setCellBackground(3, 2, 2, 1, lightCyan);
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            const bool inside = row >= 2 && row <= 3 && column >= 1;
            EXPECT_EQ(grid.cellBackground(row, column),
                      inside ? std::optional<int>(lightCyan) : std::nullopt)
                << row << "," << column;
        }
    }
    grid.setCellBackground(2, 0, 2, 2, std::nullopt);
    EXPECT_EQ(grid.cellBackground(2, 1), std::nullopt);
    EXPECT_EQ(grid.cellBackground(3, 1), lightCyan);

    grid.setColumnCount(4);
    EXPECT_EQ(grid.cellBackground(3, 3), std::nullopt);
}

TEST(GridMarks, TagAndSelectedMarkBelongToTheirRow)
{
    Grid grid;
    fill(grid, 2);
    grid.setRowTag(1, QStringLiteral("X"));
    grid.setRowSelected(2, true);
    // Inserting a row above moves tags and selection marks with their rows: tag X goes from row 1
    // to row 2 and the selection from row 2 to row 3, while the new row has neither.
    grid.insertRow(1, QString());
    EXPECT_EQ(grid.rowTag(1), QString());
    EXPECT_EQ(grid.rowTag(2), QStringLiteral("X"));
    EXPECT_FALSE(grid.isRowSelected(2));
    EXPECT_TRUE(grid.isRowSelected(3));
}

// --- Sizes -------------------------------------------------------------------------------------

TEST(GridSizes, AutoSizeTakesTheLongestLineOfEveryRowAndCountsWideCharactersTwice)
{
    Grid grid;
    grid.setColumnTitles(QStringLiteral("區域別|ID|x"));
    grid.appendRow(QStringLiteral("01|A|"));
    grid.appendRow(QStringLiteral("02|ABCDE|"));
    grid.setOutlineNode(1);
    grid.setFolded(1, true); // row 2 is hidden and still counts
    // A text of several lines, split at CRLF or LF, is measured by its longest line, "abcd".
    grid.setText(1, 2, QStringLiteral("ab\r\nabcd\nabc"));
    GridSizes sizes(grid);
    // Column 2 has not been sized yet, so it reports the default width.
    EXPECT_EQ(sizes.columnWidth(2), GridSizes::DefaultColumnWidth);
    sizes.setColumnWidth(0, 5000);

    sizes.autoSizeColumns();
    // Each character counts 120, a wide one twice that, plus 120 padding. The three-character
    // title gives 3*240+120 = 840, replacing the earlier 5000.
    EXPECT_EQ(sizes.columnWidth(0), 3 * 240 + 120); // the title
    EXPECT_EQ(sizes.columnWidth(1), 5 * 120 + 120); // a hidden row
    EXPECT_EQ(sizes.columnWidth(2), 4 * 120 + 120); // the longest line

    sizes.setColumnWidth(1, 1);
    grid.setText(1, 0, QString());
    // Sizing from column 1 to column 1 leaves column 0 at 840 even though its row 1 text was
    // cleared, and takes column 1 from 1 back to 5*120+120 = 720.
    sizes.autoSizeColumns(1, 1);
    EXPECT_EQ(sizes.columnWidth(0), 3 * 240 + 120);
    EXPECT_EQ(sizes.columnWidth(1), 5 * 120 + 120);

    Grid blank(2, 1);
    GridSizes blankSizes(blank);
    blankSizes.autoSizeColumns();
    // A blank column gets only the 120 padding, and row heights stay at the default.
    EXPECT_EQ(blankSizes.columnWidth(0), 120);
    EXPECT_EQ(blankSizes.rowHeight(1), GridSizes::DefaultRowHeight);
}

// --- Cell texts ------------------------------------------------------------------------------

// Texts a cell must give back exactly as they were set: characters stored one
// byte each and those that are not, control characters, surrogate pairs and
// lone halves of them, and texts larger than any row around them.
QStringList awkwardTexts()
{
    // Includes all three separator characters inside one text, a NUL at both ends, and texts of
    // 5000 wide and 70000 narrow characters.
    return {QString(),
            QStringLiteral("0"),
            QStringLiteral("155,067"),
            QStringLiteral("營收彙總表"),
            QString::fromUtf16(u"caf\u00e9 \u00ff\u00a0"),
            QString(QChar(0)) + QStringLiteral("a") + QChar(0),
            QStringLiteral("line\r\nbreak\ttab"),
            QString::fromUtf16(u"\U0001F600 \U00020000"),
            QString(QChar(0xD800)),
            QString(QChar(0xDC00)) + QStringLiteral("x"),
            QString::fromUtf16(u"\uFFFE\uFFFF"),
            QStringLiteral("a|b;c#d"),
            QString(5000, QChar(0x4E00)),
            QString(70000, QLatin1Char('x'))};
}

TEST(GridTexts, AwkwardTextsReadBackExactly)
{
    const QStringList samples = awkwardTexts();
    // One column per sample and no fixed row, so each appended line becomes row rowCount() - 1.
    Grid grid(0, int(samples.size()), 0);
    // Every text in every column, in rows written one way or another: whole
    // lines (where the text holds no separator), cell by cell into the last
    // row, and over the cells of an earlier row.
    for (qsizetype shift = 0; shift < samples.size(); ++shift) {
        QStringList line;
        for (qsizetype column = 0; column < samples.size(); ++column) {
            const QString &text = samples[(column + shift) % samples.size()];
            // appendRow would split a text holding "|", so that column gets an empty cell in the
            // line; setText below still writes such texts whole.
            line << (text.contains(QLatin1Char('|')) ? QString() : text);
        }
        grid.appendRow(line.join(QLatin1Char('|')));
        EXPECT_EQ(rowTexts(grid, grid.rowCount() - 1), line);
    }
    // The index column + 2*row + 1 shifts each row by a different amount than the appended lines
    // did, so most cells are overwritten with text of another length and kind.
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            grid.setText(row, column, samples[(column + 2 * row + 1) % samples.size()]);
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            const QString &expected = samples[(column + 2 * row + 1) % samples.size()];
            ASSERT_EQ(grid.text(row, column), expected) << "row " << row << ", column " << column;
            // Searching from the cell's own row must stop at that row, so each text matches itself
            // exactly, NULs and lone surrogates included.
            EXPECT_EQ(grid.findRow(expected, column, row), row);
        }
    }
    // A text found only where it stands exactly, whatever its characters.
    Grid pair(0, 1, 0);
    pair.appendRow(QString::fromUtf16(u"\u00e9t\u00e9"));
    pair.appendRow(QString::fromUtf16(u"\u4e00t\u00e9"));
    EXPECT_EQ(pair.findRow(QString::fromUtf16(u"\u4e00t\u00e9"), 0), 1);
    // No match ignores accents or a trailing space: "ete" and "été " both give -1.
    EXPECT_EQ(pair.findRow(QStringLiteral("ete"), 0), -1);
    EXPECT_EQ(pair.findRow(QString::fromUtf16(u"\u00e9t\u00e9 "), 0), -1);
}

// Random edits and shape changes, each checked against a plain table of
// strings: texts that grow, shrink or change their kind in rows old and new,
// rows inserted and cut, columns dropped and added, and enough rewriting to
// make the grid reclaim the space old texts took.
TEST(GridTexts, EditsAndShapeChangesAgreeWithAPlainTable)
{
    const QStringList samples = awkwardTexts();
    // A fixed seed makes a failure repeat on every run at the step number the message gives.
    std::mt19937 random(20240301);
    const auto pick
        = [&](int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random)); };
    const auto sample = [&] {
        const QString &text = samples[pick(int(samples.size()))];
        // Long samples are cut to a random length below 3000, so large texts of many sizes replace
        // one another.
        return text.size() > 1000 ? text.left(pick(3000)) : text;
    };

    Grid grid(0, 4, 0);
    std::vector<QStringList> table;
    int columns = 4;
    // Builds a line of 0 to columns+1 pieces with "|" removed, and fills cells with what appendRow
    // should make of it: extra pieces dropped, missing ones empty.
    const auto lineOf = [&](QStringList &cells) {
        QStringList pieces;
        for (int i = pick(columns + 2); i > 0; --i)
            pieces << QString(sample()).remove(QLatin1Char('|'));
        cells = pieces.mid(0, columns);
        while (cells.size() < columns)
            cells << QString();
        return pieces.isEmpty() ? QString() : pieces.join(QLatin1Char('|'));
    };

    for (int step = 0; step < 4000; ++step) {
        const int rows = int(table.size());
        // About 55% cell edits, 20% appends, 10% inserts, 7% row count changes and 8% column count
        // changes. An edit on an empty table falls through to an append.
        const int action = pick(100);
        if (action < 55 && rows > 0 && columns > 0) {
            const int row = pick(rows);
            const int column = pick(columns);
            const QString text = sample();
            grid.setText(row, column, text);
            table[size_t(row)][column] = text;
        } else if (action < 75) {
            QStringList cells;
            const QString line = lineOf(cells);
            grid.appendRow(line);
            table.push_back(cells);
        } else if (action < 85) {
            const int row = pick(rows + 1);
            QStringList cells;
            const QString line = lineOf(cells);
            grid.insertRow(row, line);
            table.insert(table.begin() + row, cells);
        } else if (action < 92) {
            // Above 40 rows the table is cut to a smaller random count; otherwise it grows by 0 to
            // 2 empty rows, which keeps its size bounded.
            const int kept = rows > 40 ? pick(rows) : rows + pick(3);
            grid.setRowCount(kept);
            table.resize(size_t(kept), QStringList(columns, QString()));
        } else {
            // The new column count is 0 to 6; both sides drop cells past it and pad with empty
            // ones, matching setColumnCount.
            columns = pick(7);
            grid.setColumnCount(columns);
            for (QStringList &cells : table) {
                cells = cells.mid(0, columns);
                while (cells.size() < columns)
                    cells << QString();
            }
        }
        ASSERT_EQ(grid.rowCount(), int(table.size())) << "step " << step;
        ASSERT_EQ(grid.columnCount(), columns) << "step " << step;
        // The sizes are checked on every step, and the full texts on every tenth step and on each
        // of the last steps.
        if (step % 10 == 0 || step > 3950) {
            for (int row = 0; row < grid.rowCount(); ++row)
                ASSERT_EQ(rowTexts(grid, row), table[size_t(row)])
                    << "step " << step << ", row " << row;
        }
    }
}

// --- Finding a row ------------------------------------------------------------------------------

TEST(GridFind, FirstExactMatchFromTheStartRow)
{
    Grid grid(0, 2, 0);
    for (const char *line : {"1|早班", "10|晚班", "2|中班", "1|重複", "Ab|x"})
        grid.appendRow(QString::fromUtf8(line));

    struct Case
    {
        QString text;
        int column;
        int fromRow;
        int found;
    };
    // Matches are exact and whole-cell: "1" does not match "10", "ab" does not match "Ab", and a
    // text in another column is not found. Starting at the row count, 5, gives -1 rather than a
    // failure.
    const std::vector<Case> cases = {
        {QStringLiteral("1"), 0, 0, 0},    {QStringLiteral("1"), 0, 1, 3},
        {QStringLiteral("1"), 0, 4, -1},   {QStringLiteral("2"), 0, 0, 2},
        {QStringLiteral("中班"), 1, 0, 2}, {QStringLiteral("ab"), 0, 0, -1},
        {QStringLiteral("1 "), 0, 0, -1},  {QStringLiteral("早班"), 0, 0, -1},
        {QStringLiteral("Ab"), 0, 5, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grid.findRow(c.text, c.column, c.fromRow), c.found)
            << c.text.toStdString() << " in column " << c.column << " from " << c.fromRow;
}

// --- Notifications
// -----------------------------------------------------------------------------------

// Records every change notice a grid sends.
class GridNotify : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fill(grid, 2);
        // Installed after fill, so only the changes made inside each test are recorded.
        grid.setChangeHandler([this](const GridChange &change) { changes.push_back(change); });
    }

    std::vector<Kind> kinds() const
    {
        std::vector<Kind> result;
        for (const GridChange &change : changes)
            result.push_back(change.kind);
        return result;
    }

    Grid grid;
    std::vector<GridChange> changes;
};

TEST_F(GridNotify, ChangesNameWhatChanged)
{
    grid.appendRow(QStringLiteral("x"));
    grid.setText(1, 2, QStringLiteral("y"));
    grid.setRowCount(1);
    grid.setColumnCount(5);
    grid.setCellBackground(0, 1, 0, 3, 0xFFFF);

    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(kinds(),
              std::vector<Kind>({Kind::RowsInserted, Kind::CellsChanged, Kind::RowsRemoved,
                                 Kind::ColumnsInserted, Kind::CellsChanged}));
    // appendRow reports rows 3-3, and setRowCount(1) reports rows 1-3 removed. setColumnCount(5)
    // reports columns 3-4 inserted, and the background rectangle reports a CellsChanged over
    // columns 1-3.
    EXPECT_EQ(std::vector<int>({changes[0].firstRow, changes[0].lastRow}),
              std::vector<int>({3, 3}));
    EXPECT_EQ(std::vector<int>({changes[1].firstRow, changes[1].firstColumn}),
              std::vector<int>({1, 2}));
    EXPECT_EQ(std::vector<int>({changes[2].firstRow, changes[2].lastRow}),
              std::vector<int>({1, 3}));
    EXPECT_EQ(std::vector<int>({changes[3].firstColumn, changes[3].lastColumn}),
              std::vector<int>({3, 4}));
    EXPECT_EQ(std::vector<int>({changes[4].firstColumn, changes[4].lastColumn}),
              std::vector<int>({1, 3}));
}

TEST_F(GridNotify, SuspendedDrawingHoldsChangesUntilOneReset)
{
    // While updates are off, no notices are sent. Turning them back on sends a single Reset for
    // everything held.
    grid.setUpdatesEnabled(false);
    EXPECT_FALSE(grid.updatesEnabled());
    grid.setRowCount(grid.fixedRowCount());
    for (int i = 0; i < 50; ++i)
        grid.appendRow(QStringLiteral("r|%1").arg(i));
    EXPECT_TRUE(changes.empty());

    grid.setUpdatesEnabled(true);
    EXPECT_EQ(kinds(), std::vector<Kind>({Kind::Reset}));

    // Nothing changed while suspended: nothing to redraw.
    changes.clear();
    grid.setUpdatesEnabled(false);
    // findRow changes nothing, so turning updates back on sends no Reset.
    EXPECT_EQ(grid.findRow(QStringLiteral("r"), 0, 1), 1);
    grid.setUpdatesEnabled(true);
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace rzt
