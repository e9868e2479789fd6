#pragma once

#include "dates/DateForms.h"
#include "shell/Grid.h"
#include "shell/GridCursor.h"
#include "shell/GridSizes.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace rzt::dialogs {

// The month sheet of the date picker, without widgets: the grid of days
// (fgCal), the month title (Label1), the reference date (lblDate) and the
// rules for moving between months and picking a day. The window shows the
// grid and forwards the user's clicks and keys.
//
// The grid has a header row (row 0, the weekday titles) and six week rows;
// columns 0 to 6 are Sunday to Saturday. A cell holds its day number as
// text ("1" to "31"); cells outside the month are empty.
class MonthCalendar
{
public:
    static const QString WeekdayTitles; // "^週日|^週一|...|^週六"

    // Draws nothing yet: the grid is the header row and six empty weeks,
    // and the reference date is null. Years are titled as display says.
    explicit MonthCalendar(const DateDisplay &display = {});

    Q_DISABLE_COPY_MOVE(MonthCalendar)

    // --- What is shown -----------------------------------------------------

    Grid &grid() { return m_grid; }
    const Grid &grid() const { return m_grid; }

    // The cell the window shows as current: the marked day after a draw,
    // then wherever the user's keys and clicks move it. Outside the grid
    // throws Failure (SubscriptOutOfRange); -1 is none.
    const GridCursor &current() const { return m_current; }
    void setCurrentCell(int row, int column);
    void clearCurrent() { m_current.clear(); }

    // The sizes of the grid's columns and rows: every draw shares the grid
    // size out among the columns and the week rows below row 0, whose
    // height the window sets.
    GridSizes &sizes() { return m_sizes; }
    const GridSizes &sizes() const { return m_sizes; }

    // The month shown, "YYYY/MM" (2006/05); empty before the first draw.
    const QString &monthTag() const { return m_monthTag; }
    // How dates are shown (the calendar and separator of the settings).
    const DateDisplay &display() const { return m_display; }
    // The month title, "2006年 5月"; with ROC years (usesRocYears())
    // "95年 5月".
    const QString &title() const { return m_title; }
    // The reference date the month buttons count from: the date last drawn,
    // or the day last picked. referenceText() is how lblDate shows it
    // (2006/05/07).
    QDate referenceDate() const { return m_reference; }
    QString referenceText() const;

    // The number of week rows the heights were shared out for: 6 when the
    // month reaches row 6, else 5.
    int weekRowsSized() const { return m_weekRowsSized; }

    // The size of the grid on screen, in twips. Columns get one seventh of
    // the width each; the week rows share the height below row 0. Applied
    // at the next draw.
    void setGridSize(int widthTwips, int heightTwips);
    int gridWidth() const { return m_gridWidth; }
    int gridHeight() const { return m_gridHeight; }

    // --- Drawing and picking -----------------------------------------------

    // Draws the month of date and makes the cell of its day current. An
    // invalid date is a failure; failures follow the failure rule under
    // "DoCalendar" with ShowErrMsg, and the grid keeps what was drawn so far.
    void DoCalendar(const QDate &date);

    // The month buttons: the reference date one calendar month later or
    // earlier, the day clamped to the end of the shorter month (31 January
    // gives the last day of February), drawn with DoCalendar. Failures are
    // handled under "imgNext_Click" and "imgPrev_Click".
    void nextMonth();
    void previousMonth();

    // A click on a cell: the cell becomes current, then the current cell is
    // picked as pickCurrent() does. Failures are handled under "fgCal_Click"
    // and give "".
    QString clickCell(int row, int column);
    // Picks the current cell: nothing happens on the header row, outside the
    // grid or on an empty cell (the answer is ""). Otherwise the reference
    // date becomes that day and the answer is its text, month tag + "/" +
    // two-digit day (2006/05/07). Throws on a failure; the window's Enter
    // key ignores them.
    QString pickCurrent();

    // --- Helpers -------------------------------------------------------------

    // The date a caller hands to the picker: a valid QDate, the date of a
    // valid QDateTime, or a text that reads as a date (readDate(), blanks
    // around it ignored). Anything else gives a null date.
    static QDate dateFromValue(const QVariant &value);

private:
    void draw(const QDate &date);
    void shiftMonths(int months);

    DateDisplay m_display;
    Grid m_grid;
    GridSizes m_sizes {m_grid};
    GridCursor m_current;
    QString m_monthTag;
    QString m_title;
    QDate m_reference;
    int m_weekRowsSized = 5;
    // 7 columns of 600 twips (40 pixels); a 285-twip header row and six
    // rows of 375 twips, or five of 450.
    int m_gridWidth = 4200;
    int m_gridHeight = 2535;
};

} // namespace rzt::dialogs
