/*
 * Checks MonthCalendar. DoCalendar lays a month into a 7 by 7 grid, with weekday names in row 0
 * and days placed from Sunday in rows 1 to 6. The tests also cover how the grid size is shared
 * among the rows and columns, the month title, the next and previous month buttons, picking a day
 * by click or Enter, and reading a date from a QVariant. Failures are expected as message boxes in
 * the ScopedRecordingUi that name the routine that failed, while the drawn month and the reference
 * date stay as they were.
 */
#include "dialogs/MonthCalendar.h"

#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <ostream>

using namespace rzt;
using rzt::dialogs::MonthCalendar;

namespace {

// Builds a QString from a UTF-16 literal, so non-ASCII texts can be written as u"..." in the
// cases.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The texts of one grid row, joined by "|".
QString rowText(const Grid &grid, int row)
{
    // For example, row 1 of May 2015 gives "|||||1|2": five empty cells for Sunday to Thursday,
    // then Friday the 1st and Saturday the 2nd.
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells << grid.text(row, column);
    return cells.join(QLatin1Char('|'));
}

// Western years, no error log file, a recording user interface; the
// previous settings are put back afterwards.
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedErrFile = globals().gErrFile;
        // The path is cleared before each test and restored in TearDown, which gtest runs even
        // after a failed assertion.
        globals().gErrFile.clear();
    }
    void TearDown() override { globals().gErrFile = m_savedErrFile; }

    test::ScopedRecordingUi ui;
    // Each test gets a fresh calendar with a four-digit Western year and "/" as separator, so
    // reference texts read like 2006/05/15.
    MonthCalendar calendar {DateDisplay {s(u"YYYY/MM/DD"), s(u"/")}};

private:
    QString m_savedErrFile;
};

// --- Layout of a month -----------------------------------------------------

struct LayoutCase
{
    const char *name;
    QDate date;
    const char16_t *firstWeek; // row 1
    const char16_t *lastFilledWeek; // the last row holding days
    int lastFilledRow;
    // The cell expected to be current is the one holding the day of date.
    int markedRow;
    int markedColumn;
    // The number of rows the week height is divided by. The cases expect 5 for months filling four
    // or five rows and 6 for months filling six.
    int weekRowsSized;
};

// Makes gtest print the case's name in failure output instead of its bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalendarLayout : public CalendarTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(CalendarLayout, PlacesDaysFromSundayAndSizesTheWeekRows)
{
    const LayoutCase &c = GetParam();
    calendar.DoCalendar(c.date);
    const Grid &grid = calendar.grid();

    ASSERT_EQ(grid.rowCount(), 7);
    ASSERT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(rowText(grid, 0), s(u"週日|週一|週二|週三|週四|週五|週六"));
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(grid.columnAlignment(column), Qt::AlignHCenter);

    EXPECT_EQ(rowText(grid, 1), s(c.firstWeek));
    EXPECT_EQ(rowText(grid, c.lastFilledRow), s(c.lastFilledWeek));
    for (int row = c.lastFilledRow + 1; row < grid.rowCount(); ++row)
        EXPECT_EQ(rowText(grid, row), s(u"||||||")) << "row " << row;

    // Every day once, in order, with nothing in between.
    QStringList days;
    for (int row = 1; row < grid.rowCount(); ++row)
        for (int column = 0; column < 7; ++column)
            if (!grid.text(row, column).isEmpty())
                days << grid.text(row, column);
    QStringList expected;
    for (int day = 1; day <= c.date.daysInMonth(); ++day)
        expected << QString::number(day);
    EXPECT_EQ(days, expected);

    EXPECT_EQ(calendar.current().row(), c.markedRow);
    EXPECT_EQ(calendar.current().column(), c.markedColumn);
    EXPECT_EQ(grid.text(c.markedRow, c.markedColumn), QString::number(c.date.day()));

    EXPECT_EQ(calendar.weekRowsSized(), c.weekRowsSized);
    const GridSizes &sizes = calendar.sizes();
    // Every week row, blank ones included, gets the same share: the height left under the header
    // divided by weekRowsSized, rounded down by integer division.
    const int weekHeight = (calendar.gridHeight() - sizes.rowHeight(0)) / c.weekRowsSized;
    for (int row = 1; row < grid.rowCount(); ++row)
        EXPECT_EQ(sizes.rowHeight(row), weekHeight) << "row " << row;
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(sizes.columnWidth(column), calendar.gridWidth() / 7);

    // monthTag holds the year and month as yyyy/MM, for example 2015/02.
    EXPECT_EQ(calendar.monthTag(), c.date.toString(QStringLiteral("yyyy/MM")));
    EXPECT_EQ(calendar.referenceDate(), c.date);
    EXPECT_TRUE(ui.boxes.empty());
}

// In february2015 the 10th is the Tuesday of the second week, so the marked cell is row 2, column
// 2. Its four filled rows still divide the height by 5.
INSTANTIATE_TEST_SUITE_P(
    Months, CalendarLayout,
    ::testing::Values(
        // Non-leap February whose 1st is a Sunday: exactly four weeks.
        LayoutCase {"february2015", QDate(2015, 2, 10), u"1|2|3|4|5|6|7", u"22|23|24|25|26|27|28",
                    4, 2, 2, 5},
        // 31 days from a Friday and from a Saturday reach the sixth week.
        LayoutCase {"may2015", QDate(2015, 5, 31), u"|||||1|2", u"31||||||", 6, 6, 0, 6},
        LayoutCase {"august2015", QDate(2015, 8, 1), u"||||||1", u"30|31|||||", 6, 1, 6, 6},
        // 30 days from a Saturday also do; from a Friday they end in week 5.
        LayoutCase {"november2014", QDate(2014, 11, 30), u"||||||1", u"30||||||", 6, 6, 0, 6},
        LayoutCase {"september2017", QDate(2017, 9, 30), u"|||||1|2", u"24|25|26|27|28|29|30", 5, 5,
                    6, 5},
        // Leap February from a Monday.
        LayoutCase {"february2016", QDate(2016, 2, 29), u"|1|2|3|4|5|6", u"28|29|||||", 5, 5, 1,
                    5}),
    [](const ::testing::TestParamInfo<LayoutCase> &param) {
        // The case name becomes the last part of the test name, as in
        // Months/CalendarLayout.PlacesDaysFromSundayAndSizesTheWeekRows/may2015.
        return std::string(param.param.name);
    });

TEST_F(CalendarTest, RedrawingEmptiesTheCellsOfTheMonthBefore)
{
    calendar.DoCalendar(QDate(2015, 5, 1)); // six weeks
    calendar.DoCalendar(QDate(2015, 2, 1)); // four weeks
    // May 2015 filled rows 1 to 6, while February 2015 fills only rows 1 to 4. Rows 5 and 6 must
    // therefore be emptied rather than keep May's 24th to 31st.
    EXPECT_EQ(rowText(calendar.grid(), 5), s(u"||||||"));
    EXPECT_EQ(rowText(calendar.grid(), 6), s(u"||||||"));
    EXPECT_EQ(calendar.weekRowsSized(), 5);
}

TEST_F(CalendarTest, SharesOutTheGridSizeGivenByTheWindow)
{
    // Seven columns of 500 and a height of 285 plus six rows of 400. The expected row height of
    // 400 for six weeks shows that the header keeps 285 of the height.
    calendar.setGridSize(7 * 500, 285 + 6 * 400);
    calendar.DoCalendar(QDate(2015, 5, 1));
    EXPECT_EQ(calendar.sizes().columnWidth(3), 500);
    EXPECT_EQ(calendar.sizes().rowHeight(6), 400);
    calendar.DoCalendar(QDate(2015, 6, 1));
    // June 2015 begins on a Monday and fills five rows, so the same 2400 is split five ways: 480
    // each.
    EXPECT_EQ(calendar.sizes().rowHeight(1), 6 * 400 / 5);
}

TEST_F(CalendarTest, AnInvalidDateIsReportedAndKeepsTheMonthShown)
{
    calendar.DoCalendar(QDate(2006, 5, 15));
    // The valid month drawn first must stay. May 2006 begins on a Monday, so the 15th sits in row
    // 3, column 1.
    calendar.DoCalendar(QDate());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(s(u"DoCalendar"))) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(calendar.monthTag(), s(u"2006/05"));
    EXPECT_EQ(calendar.referenceDate(), QDate(2006, 5, 15));
    EXPECT_EQ(calendar.grid().text(3, 1), s(u"15"));
}

// --- Month title -------------------------------------------------------------

TEST_F(CalendarTest, TitleShowsRocYearsWhenTheFormatBeginsWithC)
{
    // Formats starting with C in either case show the year minus 1911, so 2006 gives 95 and 2011
    // gives 100. YY still shows four digits.
    const struct
    {
        const char16_t *format;
        QDate date;
        const char16_t *title;
    } cases[] = {
        {u"YYYY/MM/DD", QDate(2006, 5, 15), u"2006年 5月"},
        {u"YY/MM/DD", QDate(2006, 12, 1), u"2006年 12月"},
        {u"CC/MM/DD", QDate(2006, 5, 15), u"95年 5月"},
        {u"cCMMDD", QDate(2011, 1, 5), u"100年 1月"},
    };
    for (const auto &c : cases) {
        MonthCalendar month {DateDisplay {s(c.format), s(u"/")}};
        month.DoCalendar(c.date);
        EXPECT_EQ(month.title(), s(c.title)) << QString::fromUtf16(c.format).toStdString();
    }
}

// --- Month buttons -----------------------------------------------------------

TEST_F(CalendarTest, MonthButtonsClampTheDayToTheShorterMonth)
{
    calendar.DoCalendar(QDate(2015, 1, 31));
    // January 31 moves to February, which has 28 days in 2015, so the day is clamped to 28.
    calendar.nextMonth();
    EXPECT_EQ(calendar.monthTag(), s(u"2015/02"));
    EXPECT_EQ(calendar.referenceText(), s(u"2015/02/28"));
    EXPECT_EQ(calendar.grid().text(calendar.current().row(), calendar.current().column()),
              s(u"28"));

    calendar.DoCalendar(QDate(2016, 3, 31));
    // February 2016 begins on a Monday, so the 29th is the Monday of the fifth week: row 5, column
    // 1.
    calendar.previousMonth();
    EXPECT_EQ(calendar.monthTag(), s(u"2016/02"));
    EXPECT_EQ(calendar.referenceText(), s(u"2016/02/29"));
    EXPECT_EQ(calendar.current().row(), 5);
    EXPECT_EQ(calendar.current().column(), 1);

    // Across the turn of the year, both ways.
    calendar.DoCalendar(QDate(2006, 12, 15));
    calendar.nextMonth();
    EXPECT_EQ(calendar.referenceText(), s(u"2007/01/15"));
    // Going back twice from January 2007 crosses into 2006 again and keeps day 15.
    calendar.previousMonth();
    calendar.previousMonth();
    EXPECT_EQ(calendar.referenceText(), s(u"2006/11/15"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CalendarTest, MonthButtonsCountFromThePickedDay)
{
    calendar.DoCalendar(QDate(2006, 5, 31));
    // Row 2, column 0 is Sunday the 7th, since May 2006 begins on a Monday. The next month then
    // counts from the 7th, not from the 31st that was drawn first.
    ASSERT_EQ(calendar.clickCell(2, 0), s(u"2006/05/07"));
    calendar.nextMonth();
    EXPECT_EQ(calendar.referenceText(), s(u"2006/06/07"));
}

TEST_F(CalendarTest, MonthButtonsBeforeAnyDrawAreReported)
{
    // With no month drawn there is nothing to count from, so each button only reports.
    calendar.nextMonth();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(s(u"imgNext_Click")));
    calendar.previousMonth();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.contains(s(u"imgPrev_Click")));
}

// --- Picking a day -------------------------------------------------------------

TEST_F(CalendarTest, ClickingADayPicksItAndMovesTheReferenceDate)
{
    calendar.DoCalendar(QDate(2006, 5, 31));
    EXPECT_EQ(calendar.clickCell(2, 0), s(u"2006/05/07"));
    EXPECT_EQ(calendar.referenceText(), s(u"2006/05/07"));
    EXPECT_EQ(calendar.current().row(), 2);
    EXPECT_EQ(calendar.current().column(), 0);
    // Row 5, column 3 is Wednesday the 31st, the last day of May 2006.
    EXPECT_EQ(calendar.clickCell(5, 3), s(u"2006/05/31"));
}

TEST_F(CalendarTest, ClickingTheHeaderOrAnEmptyCellPicksNothing)
{
    calendar.DoCalendar(QDate(2015, 2, 10));
    EXPECT_EQ(calendar.clickCell(0, 3), QString()); // header
    // February 2015 ends on Saturday the 28th in row 4, so rows 5 and 6 are blank.
    EXPECT_EQ(calendar.clickCell(5, 0), QString()); // after the 28th
    EXPECT_EQ(calendar.clickCell(6, 6), QString());
    EXPECT_EQ(calendar.referenceDate(), QDate(2015, 2, 10));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CalendarTest, EnterPicksTheCurrentCell)
{
    calendar.DoCalendar(QDate(2006, 5, 15));
    EXPECT_EQ(calendar.pickCurrent(), s(u"2006/05/15"));
    calendar.setCurrentCell(1, 0); // empty: May 2006 begins on a Monday
    EXPECT_EQ(calendar.pickCurrent(), QString());
    // With no current cell, Enter picks nothing.
    calendar.clearCurrent();
    EXPECT_EQ(calendar.pickCurrent(), QString());
}

TEST_F(CalendarTest, AClickOutsideTheGridIsReported)
{
    calendar.DoCalendar(QDate(2006, 5, 15));
    // Row 7 lies past the last row, 6. Unlike a blank cell, this click is reported.
    EXPECT_EQ(calendar.clickCell(7, 0), QString());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(s(u"fgCal_Click")));
    EXPECT_EQ(calendar.referenceDate(), QDate(2006, 5, 15));
}

// --- The date handed to the picker ---------------------------------------------

TEST(CalendarDateFromValue, ReadsDatesDateTimesAndDateTexts)
{
    const struct
    {
        QVariant value;
        QDate expected;
    } cases[] = {
        {QDate(2006, 5, 15), QDate(2006, 5, 15)},
        {QDateTime(QDate(2006, 5, 15), QTime(23, 59)), QDate(2006, 5, 15)},
        {QStringLiteral(" 2006/05/15 "), QDate(2006, 5, 15)},
        {QStringLiteral("2006-05-15"), QDate(2006, 5, 15)},
        {QStringLiteral("2006/02/30"), QDate()},
        {QStringLiteral("95/05/15"), QDate()},
        {QString(), QDate()},
        {QVariant(), QDate()},
        {QVariant(20060515), QDate()},
        {QDate(), QDate()},
    };
    // Texts are trimmed and read with / or - between the parts, and a date-time keeps only its
    // date. An impossible day, a two-digit year, an integer or a null value gives an invalid
    // QDate.
    for (const auto &c : cases)
        EXPECT_EQ(MonthCalendar::dateFromValue(c.value), c.expected)
            << c.value.toString().toStdString();
}

} // namespace
