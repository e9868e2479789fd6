#pragma once

#include "dialogs/MonthCalendar.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
class QModelIndex;
class QTableView;
class QToolButton;
QT_END_NAMESPACE

namespace rzt::ui {

class GridTableModel;

// The date picker: a small modal calendar of one month, weeks from Sunday.
// The user moves between months with the arrow buttons beside the title and
// picks a day with a click or the Enter key; "離開" or Esc closes it without
// a pick.
//
// Create it once and keep it: closing only hides it, so the month shown, the
// marked day and the reference date stay for the next pick.
class frmFgDate : public QDialog
{
    Q_OBJECT

public:
    // Draws today's month with today marked.
    explicit frmFgDate(const DateDisplay &display, QWidget *parent = nullptr);
    ~frmFgDate() override;

    // Shows the calendar modally on what it showed when it was last closed
    // (the first time: today's month). Answers true when the user picked a
    // day; DATEPICKED then holds it in the display form (DBDateDisp). On
    // false DATEPICKED keeps its value.
    // Failures follow the failure rule under "frmFgDate_PickDate" with
    // ShowErrMsg and answer false.
    bool PickDate();
    // The same, opening on the month of date with its day marked when date
    // is a date (a QDate, a QDateTime or a date text), else on today's month
    // with today marked.
    bool PickDate(const QVariant &date);

    // Draws the month of date and marks its day.
    void DoCalendar(const QDate &date);

    // The last picked date in the display form.
    QString DATEPICKED;

    // The month sheet the window shows.
    const dialogs::MonthCalendar &calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pickDate(const QVariant *date);
    void imgNext_Click();
    void imgPrev_Click();
    void fgCal_Click(const QModelIndex &index);
    void fgCal_Enter();
    void takePick(const QString &picked);
    void showMonth();

    dialogs::MonthCalendar m_calendar;
    QString m_tag; // the picked day, "YYYY/MM/DD", or empty
    bool m_showing = false; // the view's current cell follows the sheet's

    QLabel *m_lblDate = nullptr;
    QLabel *m_label1 = nullptr;
    QToolButton *m_imgPrev = nullptr;
    QToolButton *m_imgNext = nullptr;
    GridTableModel *m_model = nullptr;
    QTableView *m_fgCal = nullptr;
    QPushButton *m_cmdExit = nullptr;
};

} // namespace rzt::ui
