/*
 * Tests the date-picking dialog frmFgDate by driving its child widgets, which it finds by object
 * name. It clicks grid cells, presses keys and buttons, then checks DATEPICKED, the two labels and
 * the calendar's reference date. PickDate runs the dialog modally, so whileOpen queues the test's
 * steps on a zero-delay timer that fires inside that modal loop; whileOpen must therefore be
 * called before PickDate. Around each test, init and cleanup save and restore gErrFile and fail if
 * any message box was recorded.
 */
#include "ui/frmFgDate.h"

#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using rzt::globals;
using rzt::ui::frmFgDate;

namespace {

QTableView *grid(frmFgDate &window)
{
    return window.findChild<QTableView *>(QStringLiteral("fgCal"));
}

// Returns "<missing>" instead of failing, so an absent label shows up as a readable mismatch in
// the QCOMPARE that uses it.
QString labelText(frmFgDate &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// The text of the cell the window marks, in view coordinates.
QString markedDay(frmFgDate &window)
{
    // The marked day is the view's current index, so arrow keys move it and Return acts on it.
    return grid(window)->currentIndex().data().toString();
}

void clickCell(frmFgDate &window, int row, int column)
{
    QTableView *table = grid(window);
    // visualRect gives viewport coordinates, so the click goes to the viewport at the cell's
    // centre, not to the table itself.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void clickButton(frmFgDate &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(QString::fromLatin1(name));
    // When no button has this name, the failure is recorded with the name and the helper returns
    // without clicking.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs steps once the modal dialog is up; whatever the steps do, the
// dialog is closed afterwards so that no test can hang on it.
void whileOpen(frmFgDate &window, std::function<void()> steps)
{
    // A zero-delay timer only fires once an event loop runs, which here first happens in
    // PickDate's modal loop. The window is captured by reference and must outlive the call.
    QTimer::singleShot(0, &window, [&window, steps = std::move(steps)] {
        steps();
        // A pick already closes the dialog, so reject only runs when the steps left it open, for
        // example after Escape was not pressed.
        if (window.isVisible())
            window.reject();
    });
}

} // namespace

// The ROC display form of the tests, years as the program shows them.
const rzt::DateDisplay kRocDates {QStringLiteral("CC/MM/DD"), QStringLiteral("/")};

class CalendarWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Saved and cleared before each test and restored in cleanup, so no test leaves its value
        // for the next one.
        m_savedErrFile = globals().gErrFile;
        globals().gErrFile.clear();
    }
    void cleanup()
    {
        // None of these tests expects a message box; the first recorded box's text becomes the
        // failure message.
        QVERIFY2(m_ui.boxes.empty(),
                 qPrintable(m_ui.boxes.empty() ? QString() : m_ui.boxes[0].text));
        m_ui.boxes.clear();
        globals().gErrFile = m_savedErrFile;
    }

    void opensOnTodayInAFixedDialogFrame()
    {
        frmFgDate window(kRocDates);
        QCOMPARE(window.windowTitle(), QStringLiteral("選取日期"));
        // The dialog frame must offer close but neither minimise nor maximise.
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        for (const char *name : {"lblDate", "Label1", "imgPrev", "imgNext"})
            QVERIFY2(window.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("cmdExit"))->text(),
                 QStringLiteral("離開"));

        const QDate today = QDate::currentDate();
        QCOMPARE(window.calendar().referenceDate(), today);
        QCOMPARE(markedDay(window), QString::number(today.day()));
        const QAbstractItemModel *days = grid(window)->model();
        // Column 0 is Sunday and column 6 is Saturday, so weeks run from Sunday.
        QCOMPARE(days->headerData(0, Qt::Horizontal).toString(), QStringLiteral("週日"));
        QCOMPARE(days->headerData(6, Qt::Horizontal).toString(), QStringLiteral("週六"));
    }

    void weekRowsFillTheGrid_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QString>("title");
        // 1 February 2015 is a Sunday and the 28th ends the fourth row, yet five rows are
        // expected; the fifth is empty, which the header test clicks. The title year is the ROC
        // year, 2015 - 1911 = 104.
        QTest::newRow("four-week February")
            << QDate(2015, 2, 1) << 5 << QStringLiteral("104年 2月");
        // May 2015 starts on a Friday: row 0 holds the 1st and 2nd, rows 1 to 4 hold the 3rd to
        // the 30th, and the 31st needs a sixth row.
        QTest::newRow("31 days from a Friday")
            << QDate(2015, 5, 31) << 6 << QStringLiteral("104年 5月");
    }
    void weekRowsFillTheGrid()
    {
        QFETCH(QDate, date);
        QFETCH(int, weeks);
        QFETCH(QString, title);
        frmFgDate window(kRocDates);
        window.DoCalendar(date);
        QTableView *table = grid(window);
        // Every shown row must be body / weeks high and the last must end exactly at body. Both
        // hold only when body is a multiple of weeks, for example 300 / 5 = 60 with the fifth row
        // ending at 240 + 60.
        const int body = table->height() - table->horizontalHeader()->height();
        int shown = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->isRowHidden(row))
                continue;
            ++shown;
            QCOMPARE(table->rowHeight(row), body / weeks);
        }
        QCOMPARE(shown, weeks);
        QCOMPARE(table->rowViewportPosition(weeks - 1) + table->rowHeight(weeks - 1), body);
        QCOMPARE(markedDay(window), QString::number(date.day()));
        QCOMPARE(labelText(window, "Label1"), title);
        QCOMPARE(labelText(window, "lblDate"), date.toString(QStringLiteral("yyyy/MM/dd")));
    }

    void clickingADayPicksItInTheDisplayForm()
    {
        frmFgDate window(kRocDates);
        // Preset so the test can see the pick overwrite it.
        window.DATEPICKED = QStringLiteral("old");
        whileOpen(window, [&] {
            QVERIFY(window.isVisible());
            QCOMPARE(labelText(window, "Label1"), QStringLiteral("95年 5月"));
            QCOMPARE(markedDay(window), QStringLiteral("15"));
            // 1 May 2006 is a Monday, so row 0 holds the 1st to the 6th and row 1 starts on Sunday
            // the 7th.
            clickCell(window, 1, 0); // 7 May 2006, a Sunday
        });
        QVERIFY(window.PickDate(QDate(2006, 5, 15)));
        // DATEPICKED is written in the display form CC/MM/DD, with the year 2006 shown as 95.
        QCOMPARE(window.DATEPICKED, QStringLiteral("95/05/07"));
        QVERIFY(!window.isVisible());
        QCOMPARE(labelText(window, "lblDate"), QStringLiteral("2006/05/07"));

        // Western display form too, and a date text as the argument.
        frmFgDate western(rzt::DateDisplay {QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")});
        // Row 4 starts on Sunday the 28th, so column 3 is Wednesday the 31st.
        whileOpen(western, [&] { clickCell(western, 4, 3); });
        QVERIFY(western.PickDate(QStringLiteral("2006/05/01")));
        QCOMPARE(western.DATEPICKED, QStringLiteral("2006/05/31"));
    }

    void enterPicksTheCurrentDay()
    {
        frmFgDate window(kRocDates);
        whileOpen(window, [&] {
            QTableView *table = grid(window);
            QTest::keyClick(table, Qt::Key_Right);
            QTest::keyClick(table, Qt::Key_Down);
            // From Monday the 15th, Right gives the 16th and Down adds a week.
            QCOMPARE(markedDay(window), QStringLiteral("23"));
            QTest::keyClick(table, Qt::Key_Return);
        });
        QVERIFY(window.PickDate(QDate(2006, 5, 15)));
        QCOMPARE(window.DATEPICKED, QStringLiteral("95/05/23"));
    }

    void headerAndEmptyCellsPickNothingAndEscLeaves()
    {
        frmFgDate window(kRocDates);
        window.DATEPICKED = QStringLiteral("95/01/02");
        bool stayedOpen = false;
        whileOpen(window, [&] {
            QTableView *table = grid(window);
            clickCell(window, 4, 0); // below the 28th of a four-week February
            QHeaderView *header = table->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
            QTest::keyClick(table, Qt::Key_Return); // on the empty cell
            // Taken before Escape, this shows that neither the header click nor Return on an empty
            // cell closed the dialog.
            stayedOpen = window.isVisible();
            QTest::keyClick(table, Qt::Key_Escape);
        });
        QVERIFY(!window.PickDate(QDate(2015, 2, 10)));
        QVERIFY(stayedOpen);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.DATEPICKED, QStringLiteral("95/01/02"));
        // The reference date follows PickDate's argument even when nothing is picked.
        QCOMPARE(window.calendar().referenceDate(), QDate(2015, 2, 10));
    }

    void exitButtonLeavesWithoutAPick()
    {
        frmFgDate window(kRocDates);
        whileOpen(window, [&] { clickCell(window, 1, 0); });
        QVERIFY(window.PickDate(QDate(2006, 5, 15)));
        whileOpen(window, [&] { clickButton(window, "cmdExit"); });
        // Without an argument and with Exit pressed, PickDate reports no pick, and DATEPICKED
        // keeps the earlier run's value.
        QVERIFY(!window.PickDate());
        QCOMPARE(window.DATEPICKED, QStringLiteral("95/05/07"));
    }

    void monthButtonsClampAndTheLastMonthIsKept()
    {
        frmFgDate window(kRocDates);
        QString afterNext;
        QString afterPrev;
        whileOpen(window, [&] {
            clickButton(window, "imgNext");
            afterNext = labelText(window, "Label1") + QLatin1Char(' ') + markedDay(window);
            window.DoCalendar(QDate(2016, 3, 31));
            clickButton(window, "imgPrev");
            afterPrev = labelText(window, "Label1") + QLatin1Char(' ') + markedDay(window);
        });
        QVERIFY(!window.PickDate(QDate(2015, 1, 31)));
        // Next from 31 January clamps the day to February's last day, the 28th in 2015 and the
        // 29th in the leap year 2016.
        QCOMPARE(afterNext, QStringLiteral("104年 2月 28"));
        QCOMPARE(afterPrev, QStringLiteral("105年 2月 29"));

        // Without an argument the calendar reopens where it was left.
        QString reopened;
        whileOpen(window, [&] {
            reopened = labelText(window, "lblDate") + QLatin1Char(' ') + markedDay(window);
        });
        QVERIFY(!window.PickDate());
        QCOMPARE(reopened, QStringLiteral("2016/02/29 29"));
    }

    void anArgumentThatIsNoDateOpensOnToday()
    {
        frmFgDate window(kRocDates);
        window.DoCalendar(QDate(2006, 5, 15));
        QDate shown;
        whileOpen(window, [&] { shown = window.calendar().referenceDate(); });
        const QDate before = QDate::currentDate();
        QVERIFY(!window.PickDate(QStringLiteral("not a date")));
        // Comparing with the date both before and after the call keeps the test passing when it
        // runs across midnight.
        QVERIFY(shown == before || shown == QDate::currentDate());
    }

private:
    rzt::test::ScopedRecordingUi m_ui;
    QString m_savedErrFile;
};

// Creates the application and runs each private slot, with init before and cleanup after every
// test.
QTEST_MAIN(CalendarWindowTest)

#include "CalendarWindowTest.moc"
