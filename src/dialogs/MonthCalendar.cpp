/*
 * Builds the date picker's month sheet. draw writes a month's day numbers into a seven-column grid
 * of week rows, records the month tag, title and reference date, and shares the set grid size out
 * among the columns and the week rows. Each public entry point (DoCalendar, the month buttons, a
 * cell click) runs its work inside trap under its own handler name. A pick builds its text from
 * the month tag stored by the last draw, so a draw must come before any pick.
 */
#include "dialogs/MonthCalendar.h"

#include "dates/DateForms.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"

#include <QDateTime>

namespace rzt::dialogs {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kWeekRows = 6;

QString storageText(const QDate &date)
{
    return formatDate(date, QStringLiteral("yyyy/mm/dd"));
}

} // namespace

const QString MonthCalendar::WeekdayTitles
    = QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六");

MonthCalendar::MonthCalendar(const DateDisplay &display)
    : m_display(display)
    , m_grid(1 + kWeekRows, kDaysPerWeek, 1)
{
    m_grid.setColumnTitles(WeekdayTitles);
}

QString MonthCalendar::referenceText() const
{
    return storageText(m_reference);
}

void MonthCalendar::setGridSize(int widthTwips, int heightTwips)
{
    if (widthTwips < 0 || heightTwips < 0)
        throw Failure(FailureCode::InvalidCall, QStringLiteral("負的日曆大小"));
    m_gridWidth = widthTwips;
    m_gridHeight = heightTwips;
}

void MonthCalendar::setCurrentCell(int row, int column)
{
    m_current.setCell(m_grid, row, column);
}

void MonthCalendar::DoCalendar(const QDate &date)
{
    trap(QStringLiteral("DoCalendar"), ShowErrMsg, [&] { draw(date); });
}

void MonthCalendar::draw(const QDate &date)
{
    if (!date.isValid())
        throw Failure(FailureCode::TypeMismatch, QStringLiteral("無效的日期"));

    m_reference = date;
    const QDate first = firstDayOfMonth(date);
    // The length of the month, counted to the first of the next month: for February 2024 it is 29.
    const int days = static_cast<int>(first.daysTo(first.addMonths(1)));
    // QDate numbers Monday 1 to Sunday 7, so % 7 moves Sunday to column 0: a month starting on a
    // Wednesday starts in column 3.
    const int firstColumn = first.dayOfWeek() % kDaysPerWeek; // Sunday is 0

    // One change notice for the whole month, sent when updates resume,
    // whatever happens on the way.
    struct HoldUpdates
    {
        Grid &grid;
        explicit HoldUpdates(Grid &g)
            : grid(g)
        {
            grid.setUpdatesEnabled(false);
        }
        ~HoldUpdates() { grid.setUpdatesEnabled(true); }
        Q_DISABLE_COPY_MOVE(HoldUpdates)
    } hold(m_grid);

    // The week rows are dropped and then added back, which empties the previous month's day
    // numbers; the cursor is cleared while those rows are gone.
    m_grid.setRowCount(m_grid.fixedRowCount());
    m_current.clear();
    m_grid.setRowCount(1 + kWeekRows);
    m_grid.setColumnTitles(WeekdayTitles);
    m_monthTag = formatDate(date, QStringLiteral("yyyy/mm"));

    int markedRow = -1;
    int markedColumn = -1;
    int lastRow = 1;
    for (int day = 1; day <= days; ++day) {
        // Each day's place counted from the first Sunday cell: with firstColumn 3, day 5 is slot
        // 7, which is row 2, column 0.
        const int slot = firstColumn + day - 1;
        const int row = 1 + slot / kDaysPerWeek;
        const int column = slot % kDaysPerWeek;
        m_grid.setText(row, column, QString::number(day));
        if (day == date.day()) {
            markedRow = row;
            markedColumn = column;
        }
        lastRow = row;
    }

    m_title = QStringLiteral("%1年 %2月").arg(yearText(date.year(), m_display)).arg(date.month());

    // Row 6 is reached only by a month that spills into a sixth week, such as 31 days starting on
    // a Friday (slot 35). Any other month shares the height among five rows.
    m_weekRowsSized = lastRow == kWeekRows ? kWeekRows : kWeekRows - 1;
    for (int column = 0; column < kDaysPerWeek; ++column)
        m_sizes.setColumnWidth(column, m_gridWidth / kDaysPerWeek);
    // The height below the header row, shared out. With the default 2535 and a header of 285, six
    // rows get 375 each and five rows get 450 each.
    const int weekHeight = qMax(0, m_gridHeight - m_sizes.rowHeight(0)) / m_weekRowsSized;
    for (int row = 1; row <= kWeekRows; ++row)
        m_sizes.setRowHeight(row, weekHeight);

    // The day of date always lies between 1 and days, so a cell is always marked here.
    m_current.setCell(m_grid, markedRow, markedColumn);
}

void MonthCalendar::nextMonth()
{
    trap(QStringLiteral("imgNext_Click"), ShowErrMsg, [&] { shiftMonths(1); });
}

void MonthCalendar::previousMonth()
{
    trap(QStringLiteral("imgPrev_Click"), ShowErrMsg, [&] { shiftMonths(-1); });
}

void MonthCalendar::shiftMonths(int months)
{
    // The reference date is null before the first draw, so a month button pressed then fails.
    if (!m_reference.isValid())
        throw Failure(FailureCode::TypeMismatch, QStringLiteral("無效的日期"));
    // QDate::addMonths keeps the day where the target month has it and
    // otherwise takes that month's last day.
    DoCalendar(m_reference.addMonths(months));
}

QString MonthCalendar::clickCell(int row, int column)
{
    QString picked;
    trap(QStringLiteral("fgCal_Click"), ShowErrMsg, [&] {
        m_current.setCell(m_grid, row, column);
        picked = pickCurrent();
    });
    return picked;
}

QString MonthCalendar::pickCurrent()
{
    const int row = m_current.row();
    const int column = m_current.column();
    // The header row, and a cursor with no column (-1), give "" without a failure.
    if (row < m_grid.fixedRowCount() || column < 0)
        return {};
    const QString day = m_grid.text(row, column);
    if (day.isEmpty())
        return {};

    // Tag "2006/05" with the cell "7" gives "2006/05/07". The text is then read back as a date
    // before it replaces the reference date.
    const QString picked = m_monthTag + QLatin1Char('/') + day.rightJustified(2, QLatin1Char('0'));
    const std::optional<QDate> date = readDate(picked);
    if (!date)
        throw Failure(FailureCode::TypeMismatch, QStringLiteral("無效的日期: ") + picked);
    m_reference = *date;
    return picked;
}

QDate MonthCalendar::dateFromValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString:
        return readDate(value.toString().trimmed()).value_or(QDate());
    default:
        return {};
    }
}

} // namespace rzt::dialogs
