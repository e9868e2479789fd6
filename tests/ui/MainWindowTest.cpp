/*
 * Runs Qt Test cases against the fmRZT0301 main window and its frmSure, frmFgDate, fmStoreDisp and
 * StatusLine helpers, driving them with real key and mouse events. Each slot builds its own Suite,
 * which writes a message catalogue and a SQLite head office into a fresh folder and sets the
 * globals the window reads; Shown then builds the criteria, a session over that suite and the
 * window, loads it on a fixed day and waits until it is active. Modal dialogs block inside their
 * own event loop, so a timer armed before the opening click polls for the dialog and acts from
 * inside it, rejecting it afterwards so no test can hang. Data-driven slots take their rows from
 * the matching _data function.
 */
#include "ui/fmRZT0301.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "rzt/Version.h"
#include "shell/GlobalSettings.h"
#include "shell/SettingsStore.h"
#include "startup/MessageCatalogue.h"
#include "ui/CriteriaField.h"
#include "ui/StatusLine.h"
#include "ui/fmStoreDisp.h"
#include "ui/frmFgDate.h"
#include "ui/frmSure.h"

#include "DateCases.h"
#include "DbTestSupport.h"
#include "SessionSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::CriteriaField;
using rzt::ui::fmRZT0301;
using rzt::ui::frmSure;

namespace {

// A suite with a message catalogue and a head office whose parameter table
// holds the given customer application.
class Suite
{
public:
    // The default customer application "XX" is not "SP", so the QCard button stays hidden unless a
    // test passes "SP".
    explicit Suite(const QString &custApp = QStringLiteral("XX"))
    {
        // headerAndStatusTexts expects this user ID as the status label's text.
        GlobalSettings &g = globals();
        g.gUserID = QStringLiteral("mary");
        // The catalogue must be on disk before InitMsgDB below reads it; the ErrorDate text is the
        // one the date checks put on the status line.
        test::makeSqliteFile(folder.programFolder() + QStringLiteral("/IDMSG.MDB"),
                             QStringLiteral("create table Msg (MsgID varchar(30), MsgText "
                                            "varchar(255));"
                                            "insert into Msg values ('ErrorDate', '日期錯誤');"));
        InitMsgDB();
        const QString office = folder.path(QStringLiteral("DAT/HQ.db"));
        // The code is pasted into the quoted SQL literal, so the rows pass only plain codes such
        // as "SP", "sp" and "XX".
        test::makeSqliteFile(office,
                             QStringLiteral("create table xxPARAM (ParamID varchar(20), "
                                            "ParamValue varchar(50));"
                                            "insert into xxPARAM values ('CustApp', '%1');")
                                 .arg(custApp));
        // Shared, so every session made by session() and the test bodies that add tables
        // (storeButtonFillsTheStoreList) work on this one open connection.
        headOffice = std::make_shared<db::Connection>(QStringLiteral("Provider=SQLite;Data Source=")
                                                      + office);
        headOffice->open();
        g.gDBType = QStringLiteral("SQL_DB");
    }
    // The body runs before the members are destroyed, so the connections are released while folder
    // still exists.
    ~Suite() { releaseConnections(); }

    // The session of a window on this suite, talking through ui.
    std::unique_ptr<reports::Session> session(UserInterface &ui) const
    {
        // dates is read here, so a test that changes the calendar or separator must do it before
        // asking for a session, as dateFieldCheck and initFormFillsTheCriteria do.
        return test::makeSession(ui, dates, headOffice);
    }

    test::SuiteFolder folder;
    // The ROC calendar with "/": 15 March 2006 shows as 95/03/15, the year being 2006 - 1911.
    DateDisplay dates {QStringLiteral("CC/MM/DD"), QStringLiteral("/")};
    std::shared_ptr<db::Connection> headOffice;
};

// Runs steps once the modal dialog is up, and closes it afterwards
// whatever the steps did, so that no test can hang on it.
void whileOpen(QDialog &dialog, std::function<void()> steps)
{
    // Parented to the dialog, so an unused timer goes with it; the caller arms it before the call
    // that opens the dialog, since that call does not return while the dialog is up.
    auto *poll = new QTimer(&dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, steps = std::move(steps)] {
        // Ticks that come before the dialog is modal and active do nothing, so steps never act on
        // a dialog that is not yet shown.
        if (QApplication::activeModalWidget() != &dialog)
            return;
        // Stopped before the steps run, because steps that spin the event loop (clicks, key
        // presses) would otherwise let the timer fire again and rerun them.
        poll->deleteLater();
        poll->stop();
        steps();
        // The dialog is captured by reference, so it must outlive this timer; rejecting ends its
        // event loop and lets the opening call return.
        if (dialog.isVisible())
            dialog.reject();
    });
    poll->start();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // A shown, active main window loaded on day today.
    struct Shown
    {
        // The members are built in declaration order, criteria, session, window, whatever the
        // initializer list says, so the window receives a live session and criteria.
        Shown(const Suite &suite, UserInterface &ui, const QDate &today = QDate(2006, 3, 15))
            : session(suite.session(ui))
            , window(*session, criteria)
        {
            // Form_Load comes before show, so the fields hold today's defaults when the window
            // first paints.
            window.Form_Load(today);
            window.show();
            // Focus, key clicks and modal dialogs below need the window to be the active one.
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        reports::ReportCriteria criteria;
        std::unique_ptr<reports::Session> session;
        fmRZT0301 window;
    };

private Q_SLOTS:
    void initFormFillsTheCriteria_data();
    void initFormFillsTheCriteria();
    void optionsAndQCardButton_data();
    void optionsAndQCardButton();
    void headerAndStatusTexts();
    void dateFieldCheck_data();
    void dateFieldCheck();
    void yearFieldCheck_data();
    void yearFieldCheck();
    void arrowsMoveTheFocus();
    void refusedCheckKeepsTheClickFromTheButton();
    void storeAndExitButtonsSkipTheCheck();
    void keysAndDoubleClickWaitForTheCheck_data();
    void keysAndDoubleClickWaitForTheCheck();
    void enterPressesTheFocusedButton();
    void reportButtonsAndTabOrder();
    void exitConfirmation();
    void statusLineFlashesBeepsAndClears();
    void showMsgLaysOutItsButtons();
    void showMsgHidesABlankMessageAndAnswers();
    void doubleClickPicksADateIntoBothFields();
    void storeButtonFillsTheStoreList();
    void pagesShowWhatTheReportsRead();
    void reportCaptionNamesTheReportAndItsPeriod();
};

void MainWindowTest::initFormFillsTheCriteria_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("dateB");
    QTest::addColumn<QString>("dateE");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("head");
    // ROC rows: on 2006/03/15 the period is the whole month, 95/03/01 to 95/03/31, and the year is
    // 95.
    QTest::newRow("ROC") << "CC/MM/DD" << QDate(2006, 3, 15) << "95/03/01"
                         << "95/03/31"
                         << "95"
                         << "95/03/15";
    // 2008 is a leap year, so the month's last day is 02/29.
    QTest::newRow("western, leap February") << "YYYY/MM/DD" << QDate(2008, 2, 10) << "2008/02/01"
                                            << "2008/02/29"
                                            << "2008"
                                            << "2008/02/10";
    // Null date columns tell the test to check only the year, still 95 for the lower-case
    // calendar.
    QTest::newRow("lower-case c still ROC year")
        << "cc/mm/dd" << QDate(2006, 3, 15) << QString() << QString() << "95" << QString();
}

void MainWindowTest::initFormFillsTheCriteria()
{
    QFETCH(QString, calendar);
    QFETCH(QDate, today);
    Suite suite;
    suite.dates.calendar = calendar;
    ConsoleUserInterface console;
    const std::unique_ptr<reports::Session> session = suite.session(console);
    reports::ReportCriteria criteria;
    // Form_Load must cut these three rows back to one row of one column, as checked at the end.
    criteria.fgStore.setRowCount(3); // stores of an earlier choice
    fmRZT0301 window(*session, criteria);
    // Started on page 2 to show that Form_Load goes back to page 0.
    window.tabPage->setCurrentIndex(2);
    window.Form_Load(today);

    QFETCH(QString, dateB);
    QFETCH(QString, dateE);
    QFETCH(QString, year);
    QFETCH(QString, head);
    // Null for the lower-case row, whose date texts are not compared.
    if (!dateB.isNull()) {
        QCOMPARE(window.txtDateB->text(), dateB);
        QCOMPARE(window.txtDateE->text(), dateE);
        // lblHead[2] shows today in the calendar's form, e.g. 2008-02-10 as 2008/02/10.
        QCOMPARE(window.lblHead[2]->text(), head);
    }
    QCOMPARE(window.txtYear->text(), year);
    // The fields and the criteria the reports read agree.
    QCOMPARE(criteria.txtDateB, window.txtDateB->text());
    QCOMPARE(criteria.txtYear, year);
    QCOMPARE(criteria.fgStore.rowCount(), 1);
    QCOMPARE(criteria.fgStore.columnCount(), 1);
    QCOMPARE(window.tabPage->currentIndex(), 0);
}

void MainWindowTest::optionsAndQCardButton_data()
{
    QTest::addColumn<QString>("custApp");
    QTest::addColumn<bool>("hiddenByRights");
    QTest::addColumn<bool>("qcardShown");
    QTest::newRow("SP") << "SP" << false << true;
    // The code is compared case by case: only exact "SP" shows the button.
    QTest::newRow("sp is not SP") << "sp" << false << false;
    QTest::newRow("other customer") << "XX" << false << false;
    // SP would show the button, but hideButton takes it away first.
    QTest::newRow("SP without the right") << "SP" << true << false;
}

void MainWindowTest::optionsAndQCardButton()
{
    QFETCH(QString, custApp);
    QFETCH(bool, hiddenByRights);
    QFETCH(bool, qcardShown);
    Suite suite(custApp);
    // Written before the window exists, under section QM3 and key QM0301, all in lower-case "y".
    for (const char *key : {"chkFreeAmt2", "chkPayType3NI", "chkTaxIsSales"})
        WriteSetting(QStringLiteral("QM3"), QStringLiteral("QM0301"), QLatin1String(key),
                     QStringLiteral("y"));
    ConsoleUserInterface console;
    const std::unique_ptr<reports::Session> session = suite.session(console);
    reports::ReportCriteria criteria;
    fmRZT0301 window(*session, criteria);
    // Hidden before Form_Load, which must not show it again; true means a button of that name was
    // found.
    if (hiddenByRights)
        QVERIFY(window.hideButton(QStringLiteral("cmdPrintRptQCard")));
    window.Form_Load(QDate(2006, 3, 15));
    // isVisible below is only true for a shown window.
    window.show();

    QCOMPARE(window.reportButton(ReportId::QCard)->isVisible(), qcardShown);
    QCOMPARE(criteria.customerApplication, custApp);
    // chkFreeAmt2 keeps the stored "y" while the other two come back as "Y".
    QCOMPARE(criteria.chkFreeAmt2, QStringLiteral("y")); // compared exactly later
    QCOMPARE(criteria.chkPayType3NI, QStringLiteral("Y"));
    QCOMPARE(criteria.chkTaxIsSales, QStringLiteral("Y"));
}

void MainWindowTest::headerAndStatusTexts()
{
    Suite suite;
    // Writes a file named after the executable in the program folder, so there is one for the
    // file-date tooltip to describe.
    test::writeAll(globals().program.folder + QStringLiteral("/rzt0301"), "exe");
    ConsoleUserInterface console;
    const std::unique_ptr<reports::Session> session = suite.session(console);
    reports::ReportCriteria criteria;
    fmRZT0301 window(*session, criteria);
    window.Form_Load(QDate(2006, 3, 15));

    // The tooltip joins major, minor and revision with dots; the caption below joins major and
    // minor without one.
    QCOMPARE(
        window.lblHead[1]->toolTip(),
        QStringLiteral("V%1.%2.%3").arg(version::major).arg(version::minor).arg(version::revision));
    QCOMPARE(window.elaMsg->caption(),
             QStringLiteral("V%1%2版").arg(version::major).arg(version::minor));
    QVERIFY(window.lblHead[0]->toolTip().startsWith(QStringLiteral("檔案日期:")));
    QCOMPARE(window.lblStatus->text(), QStringLiteral("mary"));
    // The tooltip names the head office file, HQ.db in the suite folder.
    QVERIFY(window.lblStatus->toolTip().endsWith(QStringLiteral("HQ.db")));
    QCOMPARE(window.windowTitle(), QStringLiteral("fmRZT0301"));
    QCOMPARE(window.size(), QSize(585, 453));
}

void MainWindowTest::dateFieldCheck_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("dateSep");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // An accepted row has a non-empty stored value, except blank input, which is accepted with
    // nothing stored.
    QTest::addColumn<QString>("stored"); // "" when the check refuses
    const QString roc = QStringLiteral("CC/MM/DD");
    const QString slash = QStringLiteral("/");
    QTest::newRow("empty") << roc << slash << ""
                           << ""
                           << "";
    // Blanks stay in the field as typed, are accepted, and store nothing.
    QTest::newRow("blanks") << roc << slash << "   "
                            << "   "
                            << "";
    // Every display format and separator, as the date forms read them.
    for (const test::TypedDateCase &c : test::kTypedDates) {
        // One row per shared typed-date case, named by describe so a failure shows the calendar,
        // separator and input.
        QTest::newRow(test::describe(c).c_str())
            << QString::fromUtf16(c.calendar) << QString::fromUtf16(c.dateSep)
            << QString::fromUtf16(c.typed) << QString::fromUtf16(c.field)
            << QString::fromUtf16(c.stored);
    }
}

void MainWindowTest::dateFieldCheck()
{
    QFETCH(QString, calendar);
    QFETCH(QString, dateSep);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    // For example "   " is accepted with stored "", and a refused case is any with stored "" and a
    // non-blank typed text.
    const bool accepted = !stored.isEmpty() || typed.trimmed().isEmpty();
    Suite suite;
    // Replaced before Shown builds the session, which reads suite.dates.
    suite.dates = {calendar, dateSep};
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    w.window.txtDateB->setFocus();
    w.window.txtDateB->setText(typed);
    // Return is what runs the field's check and, on success, moves on to txtDateE.
    QTest::keyClick(w.window.txtDateB, Qt::Key_Return);

    QCOMPARE(w.window.txtDateB->text(), shown);
    QCOMPARE(w.criteria.txtDateB, shown);
    // DBDateSave turns the shown text back into the stored form under the same calendar and
    // separator.
    QCOMPARE(DBDateSave(w.criteria.txtDateB, suite.dates), stored);
    if (accepted) {
        QVERIFY(w.window.txtDateE->hasFocus());
        QVERIFY(ui.statusMessages.isEmpty());
    } else {
        QVERIFY(w.window.txtDateB->hasFocus());
        QCOMPARE(ui.statusMessages, QStringList {QStringLiteral("日期錯誤")});
        // A refusal beeps twice; statusLineFlashesBeepsAndClears shows the same default of two
        // beeps.
        QCOMPARE(ui.beeps, 2);
        // Unlike the year field, a refused date is left without a selection.
        QVERIFY(!w.window.txtDateB->hasSelectedText());
    }
}

void MainWindowTest::yearFieldCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letters") << "95a" << false;
    QTest::newRow("ROC") << "95" << true;
    QTest::newRow("western") << "2006" << true;
    // A blank year is accepted, as a blank date is.
    QTest::newRow("blank") << " " << true;
    QTest::newRow("leading zeros") << "095" << true;
    // Only digits make a year, and one the calendar has (ROC here).
    QTest::newRow("signed") << "-5" << false;
    QTest::newRow("plus") << "+95" << false;
    QTest::newRow("decimal with exponent") << "1.5e2" << false;
    QTest::newRow("too long") << "99999" << false;
    // In the ROC calendar 8089 is 8089 + 1911 = 10000, one past 9999, so it is refused though it
    // has four digits.
    QTest::newRow("past 9999 as a western year") << "8089" << false;
    // Full-width digits are not ASCII digits and are refused.
    QTest::newRow("full-width digits") << "９５" << false;
}

void MainWindowTest::yearFieldCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Suite suite;
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    // The year field sits on page 1.
    w.window.tabPage->setCurrentIndex(1);
    w.window.txtYear->setFocus();
    w.window.txtYear->setText(typed);
    // Tab leaves the field, which runs its check.
    QTest::keyClick(w.window.txtYear, Qt::Key_Tab);

    // The check never rewrites the text, whether it accepts or refuses it.
    QCOMPARE(w.window.txtYear->text(), typed);
    QCOMPARE(w.window.txtYear->hasFocus(), !accepted);
    if (accepted) {
        QVERIFY(ui.statusMessages.isEmpty());
    } else {
        QCOMPARE(ui.statusMessages, QStringList {QStringLiteral("只能輸入數字..")});
        // The refused text is selected whole, so typing replaces it.
        QCOMPARE(w.window.txtYear->selectedText(), typed);
    }
}

void MainWindowTest::arrowsMoveTheFocus()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    w.window.txtDateE->setFocus();
    QTest::keyClick(w.window.txtDateE, Qt::Key_Up);
    QVERIFY(w.window.txtDateB->hasFocus());
    // The whole text is selected on arrival, so typing replaces it.
    QCOMPARE(w.window.txtDateB->selectedText(), w.window.txtDateB->text());
    QTest::keyClick(w.window.txtDateB, Qt::Key_Down);
    QVERIFY(w.window.txtDateE->hasFocus());
    // Return on the last date field moves to the first report button, A.
    QTest::keyClick(w.window.txtDateE, Qt::Key_Return);
    QVERIFY(w.window.reportButton(ReportId::A)->hasFocus());
}

void MainWindowTest::refusedCheckKeepsTheClickFromTheButton()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    // Counts clicks that reach report F, i.e. presses the check let through.
    QSignalSpy pressed(w.window.reportButton(ReportId::F), &QPushButton::clicked);
    w.window.txtDateB->setFocus();
    w.window.txtDateB->setText(QStringLiteral("95/02/30"));
    // 95/02/30 is not a date, so the date field's check refuses it when the click would take the
    // focus away.
    QTest::mouseClick(w.window.reportButton(ReportId::F), Qt::LeftButton);

    QCOMPARE(pressed.count(), 0);
    QVERIFY(w.window.txtDateB->hasFocus());
    QCOMPARE(ui.statusMessages.size(), 1);

    // Once the text is right, the same click presses the button.
    // (Report F then stops at its store check.)
    w.window.txtDateB->setText(QStringLiteral("95/02/28"));
    QTest::mouseClick(w.window.reportButton(ReportId::F), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    // The first refusal's message stays first; the store-check message is added after it.
    QCOMPARE(ui.statusMessages,
             QStringList({ui.statusMessages.first(), QStringLiteral("請選擇分店")}));

    // The tabs wait for the check too.
    w.window.txtDateB->setFocus();
    // "9503" is refused, so the click on tab 1 must leave the page where it is.
    w.window.txtDateB->setText(QStringLiteral("9503"));
    QTabBar *tabs = w.window.tabPage->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(w.window.tabPage->currentIndex(), 0);
    // Three messages: the first refusal, the store check, and this refusal.
    QCOMPARE(ui.statusMessages.size(), 3);
}

void MainWindowTest::storeAndExitButtonsSkipTheCheck()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    // Answering No to the exit question keeps the window open after the exit click.
    ui.yesNoAnswer = MessageAnswer::No;
    Shown w(suite, ui);
    // The dialogs they open are not what is looked at here.
    QObject::disconnect(w.window.cmdSelectStore, nullptr, &w.window, nullptr);
    QSignalSpy storePressed(w.window.cmdSelectStore, &QPushButton::clicked);
    QSignalSpy exitPressed(w.window.cmdExit, &QPushButton::clicked);

    w.window.txtDateB->setFocus();
    w.window.txtDateB->setText(QStringLiteral("9503"));
    QTest::mouseClick(w.window.cmdSelectStore, Qt::LeftButton);
    QCOMPARE(storePressed.count(), 1);
    // The field still holds the wrong text unchanged, showing that no check ran when the store
    // button was pressed.
    QCOMPARE(w.window.txtDateB->text(), QStringLiteral("9503"));

    w.window.txtDateB->setFocus();
    QTest::mouseClick(w.window.cmdExit, Qt::LeftButton);
    QCOMPARE(exitPressed.count(), 1);
    QVERIFY(ui.statusMessages.isEmpty());
}

void MainWindowTest::keysAndDoubleClickWaitForTheCheck_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The page the key should reach once the text is right; 0 for the double-click row.
    QTest::addColumn<int>("otherTab");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab") << "txtDateB"
                              << "9503" << int(Qt::Key_Tab) << ctrl << 1;
    // Going backwards from page 0 wraps round to the last page, 3.
    QTest::newRow("Ctrl+Shift+Tab") << "txtDateE"
                                    << "95/02/30" << int(Qt::Key_Backtab) << ctrlShift << 3;
    QTest::newRow("Ctrl+PgDn") << "txtDateB"
                               << "95/13/01" << int(Qt::Key_PageDown) << ctrl << 1;
    QTest::newRow("Ctrl+PgUp") << "txtDateE"
                               << "9503" << int(Qt::Key_PageUp) << ctrl << 3;
    // The data page is hidden: the special reports' page comes next.
    QTest::newRow("Ctrl+Tab from the year") << "txtYear"
                                            << "95a" << int(Qt::Key_Tab) << ctrl << 3;
    // A key of 0 means a double click on txtDateE, which opens the calendar.
    QTest::newRow("double click on the other date") << "txtDateB"
                                                    << "9503" << 0 << 0 << 0;
}

// Leaving a field by a key that turns the tab page, or double-clicking the
// other date field for the calendar, waits for the field's check like a
// click on a button does.
void MainWindowTest::keysAndDoubleClickWaitForTheCheck()
{
    QFETCH(QString, field);
    QFETCH(QString, wrong);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, otherTab);
    Suite suite;
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    // Found by object name, so the row's field name must match the window's object name.
    auto *text = w.window.findChild<CriteriaField *>(field);
    QVERIFY(text);
    // The year is on page 1, the two dates on page 0.
    const int tab = text == w.window.txtYear ? 1 : 0;
    w.window.tabPage->setCurrentIndex(tab);
    text->setFocus();
    text->setText(wrong);

    bool calendarOpened = false;
    auto act = [&] {
        if (key) {
            // Sent to whatever has the focus, which after a refusal must still be the field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
            return;
        }
        // Armed before the double click, since the calendar runs modal and the click does not
        // return while it is up.
        whileOpen(w.window.calendar(), [&] { calendarOpened = true; });
        QTest::mouseDClick(w.window.txtDateE, Qt::LeftButton);
    };
    act();
    QCOMPARE(w.window.tabPage->currentIndex(), tab);
    QVERIFY(text->hasFocus());
    QVERIFY(!calendarOpened);
    QVERIFY(!ui.statusMessages.isEmpty());

    // Once the text is right, the same key turns the page, the same double
    // click opens the calendar.
    text->setText(QString());
    act();
    // For example the Ctrl+Tab row goes from page 0 to 1, the year row from 1 to 3.
    QCOMPARE(w.window.tabPage->currentIndex(), key ? otherTab : tab);
    QCOMPARE(calendarOpened, !key);
}

void MainWindowTest::enterPressesTheFocusedButton()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    // No keeps the window open when Enter presses cmdExit.
    ui.yesNoAnswer = MessageAnswer::No;
    Shown w(suite, ui);
    for (QPushButton *button :
         {w.window.reportButton(ReportId::F), w.window.reportButton(ReportId::B), w.window.cmdExit}) {
        QSignalSpy pressed(button, &QPushButton::clicked);
        button->setFocus();
        // Return and keypad Enter each press the button once, giving the count of 2.
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.count(), 2);
    }
    // Report F stopped at its store check each time.
    QCOMPARE(ui.statusMessages.count(QStringLiteral("請選擇分店")), 2);
}

void MainWindowTest::reportButtonsAndTabOrder()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    Shown w(suite, ui);
    struct Button
    {
        const char *name;
        const char *caption;
        const char *page;
    };
    // Captions are compared exactly, including the leading space of report F's.
    const Button buttons[] {
        {"cmdPrintRptA", "營收彙總表(A)", "tabRevenue"},
        {"cmdPrintRptD", "部門彙總表(D)", "tabRevenue"},
        {"cmdPrintRptE", "單店營業額統計表(E)", "tabRevenue"},
        {"cmdPrintRptF", " 區間營業額統計表(F)", "tabRevenue"},
        {"cmdPrintRptG", "折扣統計表(G)", "tabRevenue"},
        {"cmdPrintRptH", "收銀機發票明細表(H)", "tabRevenue"},
        {"cmdPrintRptQCard", "Q卡未消費明細表", "tabRevenue"},
        {"cmdPrintRptB", "年營收統計表(B)", "tabYear"},
        {"cmdPrintRptC", "年營收總額統計表(C)", "tabYear"},
        {"cmdMVP_DOTKList", "MVP未核銷票券報表", "tabSpecial"},
    };
    for (const Button &expected : buttons) {
        const auto *button = w.window.findChild<QPushButton *>(QLatin1String(expected.name));
        QVERIFY2(button, expected.name);
        QCOMPARE(button->text(), QString::fromUtf8(expected.caption));
        // The parent's object name tells which tab page holds the button.
        QCOMPARE(button->parentWidget()->objectName(), QLatin1String(expected.page));
    }
    // The first page's buttons stand two a row, each below the one two
    // before it.
    const auto top = [&](const char *name) {
        return w.window.findChild<QPushButton *>(QLatin1String(name))->geometry().top();
    };
    // A and D share a row, E is below them, G and H share a later row.
    QCOMPARE(top("cmdPrintRptD"), top("cmdPrintRptA"));
    QVERIFY(top("cmdPrintRptE") > top("cmdPrintRptA"));
    QCOMPARE(top("cmdPrintRptH"), top("cmdPrintRptG"));

    // Tab goes through every page's controls in this order, and round.
    const QStringList order
        = QStringLiteral("txtDateB txtDateE cmdPrintRptA cmdPrintRptD cmdPrintRptE cmdPrintRptF "
                         "cmdPrintRptG cmdPrintRptH cmdPrintRptQCard chkAddFree "
                         "chkInvDetailWithRZT txtYear cmdPrintRptB cmdPrintRptC cmdMVP_DOTKList "
                         "fgStore chkCharts cmdSelectStore cboPreset cmdSavePreset cmdDeletePreset cmdExit")
              .split(QLatin1Char(' '));
    // Walks the whole focus chain from txtDateB until it comes back, keeping only names in order,
    // so tab bars, labels and other unnamed widgets are skipped.
    QStringList visited;
    QWidget *control = w.window.txtDateB;
    do {
        if (order.contains(control->objectName()))
            visited << control->objectName();
        control = control->nextInFocusChain();
    } while (control != w.window.txtDateB);
    // A listed control met twice or missing would make the lists differ.
    QCOMPARE(visited, order);
}

void MainWindowTest::exitConfirmation()
{
    Suite suite;
    test::ScopedRecordingUi ui;
    ui.yesNoAnswer = MessageAnswer::No;
    Shown w(suite, ui);
    // Set so the test can see that a refused close clears the caption.
    w.window.elaMsg->setCaption(QStringLiteral("printing"));
    w.window.txtYear->setText(QStringLiteral("2007"));

    // close answers false when the question is answered No; the window, its fields and their texts
    // stay as they were.
    QVERIFY(!w.window.close());
    QVERIFY(w.window.isVisible());
    QCOMPARE(w.window.txtYear->text(), QStringLiteral("2007"));
    QCOMPARE(w.window.elaMsg->caption(), QString());
    QCOMPARE(ui.boxes.size(), size_t(1));
    QCOMPARE(ui.boxes[0].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(ui.boxes[0].icon, MessageIcon::Information);
    QCOMPARE(ui.boxes[0].buttons, MessageButtons::YesNo);

    // The exit button asks the same question, adding a second box.
    QTest::mouseClick(w.window.cmdExit, Qt::LeftButton);
    QVERIFY(w.window.isVisible());
    QCOMPARE(ui.boxes.size(), size_t(2));

    // Made after the refusals, so it counts only the accepted close.
    QSignalSpy ending(&w.window, &fmRZT0301::programEnd);
    QCOMPARE(ending.count(), 0);
    ui.yesNoAnswer = MessageAnswer::Yes;
    QVERIFY(w.window.close());
    QVERIFY(!w.window.isVisible());
    QCOMPARE(ending.count(), 1);
    // The program ends with code 0.
    QCOMPARE(ending[0][0].toInt(), 0);
}

void MainWindowTest::statusLineFlashesBeepsAndClears()
{
    // Records the fill level at every beep.
    struct Ui : test::ScopedRecordingUi
    {
        void beep() override
        {
            // panel must be set before the first beep; it is, two lines below the struct.
            fillAtBeep << panel->fillLevel();
            ScopedRecordingUi::beep();
        }
        ui::StatusLine *panel = nullptr;
        QList<int> fillAtBeep;
    } recording;
    ui::StatusLine panel;
    recording.panel = &panel;
    panel.show();

    ui::DispElaMsg(recording, panel, QStringLiteral("請輸入日期"));
    // Both default beeps come while the panel is full (100); afterwards it is empty again and the
    // caption stays.
    QCOMPARE(recording.fillAtBeep, (QList<int> {100, 100}));
    QCOMPARE(panel.fillLevel(), 0);
    QCOMPARE(panel.caption(), QStringLiteral("請輸入日期"));

    // The last argument gives one beep: 2 + 1 = 3 in all.
    ui::DispElaMsg(recording, panel, QStringLiteral("once"), 1);
    QCOMPARE(recording.beeps, 3);

    // A click on the panel clears its caption.
    QTest::mouseClick(&panel, Qt::LeftButton);
    QCOMPARE(panel.caption(), QString());
}

void MainWindowTest::showMsgLaysOutItsButtons()
{
    frmSure sure;
    int answer = -1;
    int barWidth = 0;
    QRect ok;
    QRect cancel;
    bool cancelShown = true;
    // Read from inside the dialog, while it is laid out for this call.
    const auto look = [&] {
        barWidth = sure.buttonBar()->width();
        ok = sure.okButton()->geometry();
        cancel = sure.cancelButton()->geometry();
        cancelShown = sure.cancelButton()->isVisible();
    };

    whileOpen(sure, [&] {
        look();
        sure.okButton()->click();
    });
    // With "n" only the OK button shows, under the given caption.
    answer = sure.SHOWMSG(QStringLiteral("找不到分店"), QString(), QStringLiteral("n"), nullptr,
                          QStringLiteral("好"), QStringLiteral("不要"));
    // OK answers 1; Cancel and Escape answer 0.
    QCOMPARE(answer, 1);
    QVERIFY(!cancelShown);
    // One button is centred: with a bar of 300 and a button of 80 it starts at (300 - 80) / 2 =
    // 110.
    QCOMPARE(ok.left(), (barWidth - ok.width()) / 2);
    QCOMPARE(sure.okButton()->text(), QStringLiteral("好"));

    // Both buttons: three equal gaps; the captions of the earlier call are gone.
    whileOpen(sure, [&] {
        look();
        sure.cancelButton()->click();
    });
    // With "Y" both buttons show, and no captions are given, so the defaults must come back.
    answer = sure.SHOWMSG(QStringLiteral("繼續?"), QStringLiteral("問"), QStringLiteral("Y"));
    QCOMPARE(answer, 0);
    QVERIFY(cancelShown);
    // For example a bar of 300 and two buttons of 80 give gap 46: OK at 46, Cancel at 2 * 46 + 80
    // = 172.
    const int gap = (barWidth - ok.width() - cancel.width()) / 3;
    QCOMPARE(ok.left(), gap);
    QCOMPARE(cancel.left(), 2 * gap + ok.width());
    QCOMPARE(sure.okButton()->text(), QStringLiteral("確定"));
    QCOMPARE(sure.cancelButton()->text(), QStringLiteral("取消"));
    QCOMPARE(sure.windowTitle(), QStringLiteral("問"));
}

void MainWindowTest::showMsgHidesABlankMessageAndAnswers()
{
    frmSure sure;
    bool messageShown = true;
    bool listShown = true;
    int height = 0;
    whileOpen(sure, [&] {
        messageShown = sure.messageArea()->isVisible();
        listShown = sure.listArea()->isVisible();
        height = sure.height();
        QTest::keyClick(&sure, Qt::Key_Escape);
    });
    // A message of blanks counts as no message: the message area is hidden.
    const int answer = sure.SHOWMSG(QStringLiteral("   "), QString(), QStringLiteral("N"), nullptr,
                                    QStringLiteral("確定"), QStringLiteral("取消"), true);
    QCOMPARE(answer, 0);
    QVERIFY(!messageShown);
    QVERIFY(!listShown);
    // Heights are kept in twips; dividing by 15 gives pixels at 1440 / 96 = 15 twips a pixel.
    QCOMPARE(height, frmSure::ShortHeightTwips / 15);
    // The dialog is hidden again once SHOWMSG returns.
    QVERIFY(sure.isHidden());

    whileOpen(sure, [&] {
        messageShown = sure.messageArea()->isVisible();
        height = sure.height();
        sure.okButton()->click();
    });
    // Called with the message alone, it shows the full height and answers 1 on OK.
    QCOMPARE(sure.SHOWMSG(QStringLiteral("已列印完成")), 1);
    QVERIFY(messageShown);
    QCOMPARE(height, frmSure::FullHeightTwips / 15);
    QCOMPARE(sure.messageLabel()->text(), QStringLiteral("已列印完成"));
}

void MainWindowTest::doubleClickPicksADateIntoBothFields()
{
    Suite suite;
    ConsoleUserInterface console;
    Shown shown(suite, console);
    bool clicked = false;
    // Once the calendar is up: 10 March 2006, clicked in the month grid.
    auto *poll = new QTimer(&shown.window);
    poll->setInterval(5);
    connect(poll, &QTimer::timeout, &shown.window, [&clicked, poll] {
        auto *picker = qobject_cast<ui::frmFgDate *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        poll->stop();
        // Shows March 2006, then clicks the first cell reading "10", row by row.
        picker->DoCalendar(QDate(2006, 3, 10));
        auto *grid = picker->findChild<QTableView *>(QStringLiteral("fgCal"));
        const QAbstractItemModel *days = grid ? grid->model() : nullptr;
        for (int row = 0; days && row < days->rowCount() && !clicked; ++row) {
            for (int column = 0; column < days->columnCount() && !clicked; ++column) {
                const QModelIndex day = days->index(row, column);
                if (day.data().toString() == QLatin1String("10")) {
                    const QRect cell = grid->visualRect(day);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    clicked = true;
                }
            }
        }
        // A picker still open after the click is rejected, so the double click returns even if the
        // cell was not found.
        if (picker->isVisible())
            picker->reject(); // no hang, whatever happened
    });
    poll->start();

    QTest::mouseDClick(shown.window.txtDateB, Qt::LeftButton);

    QVERIFY(clicked);
    // The picked day goes into both date fields, in the ROC form.
    QCOMPARE(shown.window.txtDateB->text(), QStringLiteral("95/03/10"));
    QCOMPARE(shown.window.txtDateE->text(), QStringLiteral("95/03/10"));
}

void MainWindowTest::storeButtonFillsTheStoreList()
{
    Suite suite;
    for (const char *sql :
         {"create table Store (StoreID varchar(10), ZoneNo varchar(5), ListNo int, CompNo "
          "varchar(10))",
          "insert into Store values ('S02', '01', 2, 'C2')",
          "insert into Store values ('S01', '01', 1, 'C1')",
          "insert into Store values ('X01', 'XXX', 1, 'C9')"})
        suite.headOffice->execute(QLatin1String(sql));
    ConsoleUserInterface console;
    Shown shown(suite, console);
    bool confirmed = false;
    // Once the dialog is up: every store, then "確定".
    auto *poll = new QTimer(&shown.window);
    poll->setInterval(5);
    connect(poll, &QTimer::timeout, &shown.window, [&confirmed, poll] {
        auto *dialog = qobject_cast<ui::fmStoreDisp *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        // Clicked at x = 5, near the box's left edge where the check indicator is drawn, so the
        // click lands on the box itself.
        QTest::mouseClick(dialog->chkSelectStoreAll(), Qt::LeftButton, {},
                          QPoint(5, dialog->chkSelectStoreAll()->height() / 2));
        QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        // OK must close the dialog for the choice to count.
        confirmed = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject(); // no hang, whatever happened
    });
    poll->start();

    QTest::mouseClick(shown.window.cmdSelectStore, Qt::LeftButton);

    QVERIFY(confirmed);
    // Three rows: row 0 as Form_Load leaves it, then S01 and S02 in ListNo order; X01 does not end
    // up in the list.
    QCOMPARE(shown.criteria.fgStore.rowCount(), 3);
    QCOMPARE(shown.criteria.fgStore.text(1, 0), QStringLiteral("S01"));
    QCOMPARE(shown.criteria.fgStore.text(2, 0), QStringLiteral("S02"));
    // The list on the window shows them.
    const QAbstractItemModel *shownList = shown.window.fgStore->model();
    QVERIFY(shownList);
    QCOMPARE(shownList->data(shownList->index(shownList->rowCount() - 1, 0)).toString(),
             QStringLiteral("S02"));

    // Pressed again: the two stores are marked and the box ticked; a store
    // unmarked, then Esc, or 取消: the list keeps both stores.
    for (const bool escape : {true, false}) {
        bool ticked = false;
        ui::fmStoreDisp &dialog = shown.window.storeDialog();
        whileOpen(dialog, [&] {
            ticked = dialog.chkSelectStoreAll()->isChecked();
            QTableView *view = dialog.fgList();
            // Row 1, column 1 of the dialog's list; clicking it changes that store's mark before
            // the dialog is left.
            const QModelIndex s01 = view->model()->index(1, 1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(s01).center());
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.cmdCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(shown.window.cmdSelectStore, Qt::LeftButton);
        // Reopened, the dialog starts with the all-stores box ticked.
        QVERIFY(ticked);
        // Leaving by Escape or Cancel keeps the list as it was.
        QCOMPARE(shown.criteria.fgStore.rowCount(), 3);
        QCOMPARE(shown.criteria.fgStore.text(1, 0), QStringLiteral("S01"));
    }
}

// The data page holds nothing to see and is not shown; the special
// reports' page shows the dates its report reads from the first page.
void MainWindowTest::pagesShowWhatTheReportsRead()
{
    Suite suite;
    ConsoleUserInterface console;
    Shown shown(suite, console);
    QTabBar *tabs = shown.window.tabPage->tabBar();
    // Page 2 exists and has a title but its tab is hidden; page 3 is visible.
    QCOMPARE(shown.window.tabPage->tabText(2), QStringLiteral("資料檢視"));
    QVERIFY(!tabs->isTabVisible(2));
    QVERIFY(tabs->isTabVisible(3));

    shown.window.txtDateB->setFocus();
    shown.window.txtDateB->selectAll();
    // Typed over the selected text; the click on tab 3 runs the check, which accepts 950302 and
    // shows it as 95/03/02.
    QTest::keyClicks(shown.window.txtDateB, QStringLiteral("950302"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    QCOMPARE(shown.window.tabPage->currentIndex(), 3);
    QVERIFY(shown.window.lblSpecialDates->isVisible());
    // The label joins the new begin date with the unchanged end date 95/03/31.
    QCOMPARE(shown.window.lblSpecialDates->text(),
             QStringLiteral("統計日期: 95/03/02 至 95/03/31 (營收彙總頁的日期)"));
}

void MainWindowTest::reportCaptionNamesTheReportAndItsPeriod()
{
    Suite suite;
    ConsoleUserInterface console;
    Shown shown(suite, console);
    // On 2006/03/15 the default period is 95/03/01 to 95/03/31; report B names its year instead,
    // 95.
    QCOMPARE(shown.window.reportCaption(ReportId::F),
             QStringLiteral("區間營業額統計表(F) 95/03/01 至 95/03/31"));
    QCOMPARE(shown.window.reportCaption(ReportId::B), QStringLiteral("年營收統計表(B) 95年度"));
    QCOMPARE(shown.window.reportCaption(ReportId::MVP),
             QStringLiteral("MVP未核銷票券報表 95/03/01 至 95/03/31"));
}

// QTEST_MAIN makes the QApplication the widgets need and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
