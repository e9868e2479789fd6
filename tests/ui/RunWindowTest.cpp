// A report run from the main window: the window goes on painting and
// shows the run's progress with 取消, its report buttons are out of use
// meanwhile, and presses made during the run are refused, not run after it.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "ui/CriteriaField.h"
#include "ui/RunProgressPanel.h"
#include "ui/StatusLine.h"

#include "MainWindowSupport.h"
#include "PressButton.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace rzt;
using rzt::reports::ReportId;

namespace {

const char *const kStoreS01 = "insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                              "values ('S01', '一店', '01', 1, 'C01')";

// A click as the window system queues it while the program is busy: it
// reaches the button only when events run again.
void queueClick(QWidget *button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            button,
            new QMouseEvent(type, at, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier, QPointingDevice::primaryPointingDevice()));
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The controls a run takes out of use.
bool criteriaInUse(const ui::fmRZT0301 &window)
{
    for (QPushButton *button : window.reportButtons) {
        if (!button->isEnabled())
            return false;
    }
    return window.cmdSelectStore->isEnabled() && window.txtDateB->isEnabled()
        && window.txtYear->isEnabled();
}

bool criteriaOutOfUse(const ui::fmRZT0301 &window)
{
    for (QPushButton *button : window.reportButtons) {
        if (button->isEnabled())
            return false;
    }
    return !window.cmdSelectStore->isEnabled() && !window.txtDateB->isEnabled()
        && !window.txtYear->isEnabled();
}

} // namespace

class RunWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressesDuringARunAreRefused();
    void aWaitingStoreKeepsTheWindowPaintingAndCancelStopsTheRun();
    void theButtonsComeBackAfterAFailure();
};

void RunWindowTest::pressesDuringARunAreRefused()
{
    test::ShownMainWindow w({kStoreS01});
    test::addStoreDatabases(w.folder);
    test::makeStoreDatabase(w.folder, QStringLiteral("C01"), {});
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    QPushButton *h = w.window.reportButton(ReportId::H);

    // Three quick presses: the second and third wait in the queue while the
    // first one runs.
    queueClick(h);
    queueClick(h);
    QTest::mouseClick(h, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(test::shownInvoiceLists().size(), 1);
    QVERIFY(criteriaInUse(w.window));
    QVERIFY(!w.window.isRunning());
    QVERIFY(w.window.pnlRunProgress->isHidden());

    // Once the run is over, a press runs again.
    QTest::mouseClick(h, Qt::LeftButton);
    QCOMPARE(test::shownInvoiceLists().size(), 2);
}

void RunWindowTest::aWaitingStoreKeepsTheWindowPaintingAndCancelStopsTheRun()
{
    test::ShownMainWindow w({kStoreS01});
    test::addStoreDatabases(w.folder);
    const QString path = test::makeStoreDatabase(w.folder, QStringLiteral("C01"), {});
    // Another program holds the store's database locked: the run waits for it.
    db::Connection lock(QStringLiteral("Provider=SQLite;Data Source=") + path);
    lock.open();
    lock.execute(QStringLiteral("begin exclusive"));
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    globals().gErrFile = w.folder.path(QStringLiteral("rzt0301.ERR"));
    ui::fmRZT0301 &window = w.window;
    QTabBar *tabs = window.tabPage->tabBar();
    PaintCounter painted(tabs);
    QPushButton *cancel = window.pnlRunProgress->cancelButton();

    bool outOfUse = false;
    bool panelShown = false;
    int paintsBeforeClick = 0;
    QString progress;
    int tabAfterClick = -1;
    int paintsAfterClick = 0;
    bool queuedPressRan = false;
    // A tab click while the run waits, then 取消.
    QTimer::singleShot(300, &window, [&] {
        outOfUse = criteriaOutOfUse(window);
        panelShown = window.pnlRunProgress->isVisible() && cancel->isEnabled();
        paintsBeforeClick = painted.count;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        queueClick(window.reportButton(ReportId::H));
        QTimer::singleShot(300, &window, [&] {
            tabAfterClick = window.tabPage->currentIndex();
            paintsAfterClick = painted.count;
            progress = window.pnlRunProgress->text();
            queuedPressRan = test::shownInvoiceLists().size() > 0;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
    });
    QTest::mouseClick(window.reportButton(ReportId::H), Qt::LeftButton);
    lock.execute(QStringLiteral("rollback"));

    QVERIFY(outOfUse);
    QVERIFY(panelShown);
    QCOMPARE(tabAfterClick, 1);
    QVERIFY2(paintsAfterClick > paintsBeforeClick, "the tab bar was not drawn during the run");
    QVERIFY2(progress.contains(QStringLiteral("S01")), qPrintable(progress));
    // Read side by side: the stores done and those still awaited.
    QVERIFY2(progress.contains(QStringLiteral("已完成 0/2 家  等候 S01")), qPrintable(progress));
    QVERIFY(!queuedPressRan);

    // Stopped: no list, the message, nothing logged as a failure.
    QCoreApplication::processEvents();
    QCOMPARE(test::shownInvoiceLists().size(), 0);
    QCOMPARE(window.elaMsg->caption(), QStringLiteral("已取消報表"));
    QVERIFY(!QFile::exists(globals().gErrFile));
    QVERIFY(criteriaInUse(window));
    QVERIFY(window.pnlRunProgress->isHidden());
    QVERIFY(!w.busyPointer());
}

void RunWindowTest::theButtonsComeBackAfterAFailure()
{
    test::ShownMainWindow w({kStoreS01});
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    globals().gCnn->execute(QStringLiteral("drop table DSales"));
    globals().gErrFile = w.folder.path(QStringLiteral("rzt0301.ERR"));

    bool outOfUse = false;
    QString boxText;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F), [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        boxText = box->text();
        outOfUse = criteriaOutOfUse(w.window);
    }));
    QVERIFY(boxText.contains(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")));
    QVERIFY(QFile::exists(globals().gErrFile));
    QVERIFY(outOfUse);
    QVERIFY(criteriaInUse(w.window));
    QVERIFY(w.window.pnlRunProgress->isHidden());
    QVERIFY(!w.busyPointer());
}

QTEST_MAIN(RunWindowTest)
#include "RunWindowTest.moc"
