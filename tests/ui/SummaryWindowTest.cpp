// The buttons of the summary reports A, D and E: each shows its preview
// modally, with the main window in the state the report leaves it in
// meanwhile. One report per window.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "db/Schema.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "ui/StatusLine.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/frmPrint.h"

#include "DbTestSupport.h"
#include "MainWindowSupport.h"
#include "PressButton.h"
#include "SessionSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::fmRZT0301;

namespace {

// A head office with a store's daily sales, shifts and departments in
// March 2006, shown with ROC dates; the window with its real user interface
// and preview window.
class ReportWindow : public test::ShownMainWindow
{
public:
    ReportWindow()
        : ShownMainWindow({
          "insert into DSales (StoreID, OPDate, OrderAmt, Service, ItemFreeAmt, SalesNet, CheckAmt,"
          " CustTotal) values ('S01', '2006/03/01 00:00:00', 1000, 100, 25, 1100, 1100, 3)",
          "insert into shift (ShiftID, ShiftName) values ('1', '早班'), ('2', '晚班')",
          "insert into possum (StoreID, OPDate, ShiftID, SalesNet) values"
          " ('S01', '2006/03/01 00:00:00', '1', 400), ('S01', '2006/03/01 00:00:00', '2', 700)",
          "insert into xxCODE (CodeType, Code, Dscp, Remark) values ('KPTYPE', '20', '蛋糕', '')",
          "insert into ORDERSUM (StoreID, OPDate, ItemCode, KPType, Price, Qty, Amt) values"
          " ('S01', '2006/03/01 00:00:00', 'C01', '20', 300, 2, 600)"})
    {
    }
};

} // namespace

class SummaryWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void revenueSummaryTakesTheCheckBox();
    void revenueSummaryWithoutStoreLeavesItsWidthForReportF();
    void departmentSummaryLeavesTheWindowAsItIs();
    void shiftTurnoverKeepsTheHourglassUntilClosed();
};

void SummaryWindowTest::revenueSummaryTakesTheCheckBox()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    w.window.chkAddFree->setChecked(true);

    bool busyMeanwhile = false;
    QString total;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::A), [&](QWidget *modal) {
        QVERIFY(qobject_cast<ui::frmPrint *>(modal));
        busyMeanwhile = w.busyPointer() && !test::reportButtonsInUse(w.window);
        total = w.preview().ExportGrid().text(3, 3);
    }));
    QVERIFY(busyMeanwhile);
    // Order amount, service and the complimentary items.
    QCOMPARE(total, QStringLiteral("1,125"));
    QCOMPARE(w.window.elaMsg->caption(), QStringLiteral("列印完成!!"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    QCOMPARE(w.preview().fvProgID, QStringLiteral("rzt0301(A)"));
}

void SummaryWindowTest::revenueSummaryWithoutStoreLeavesItsWidthForReportF()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");

    // The table is laid out before the store check ends the run.
    QVERIFY(!test::pressButton(w.window.reportButton(ReportId::A)));
    QCOMPARE(w.window.elaMsg->caption(), QStringLiteral("請選擇要列印的分店"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    QCOMPARE(w.criteria.fgList.rowCount(), 1);

    test::selectStores(w.criteria, {QStringLiteral("S01")});
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F)));
    QCOMPARE(w.preview().ExportGrid().columnCount(), 14);
}

void SummaryWindowTest::departmentSummaryLeavesTheWindowAsItIs()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    test::selectStores(w.criteria, {QStringLiteral("S01")});

    bool enabledMeanwhile = false;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::D),
                    [&](QWidget *) { enabledMeanwhile = w.window.isEnabled(); }));
    QVERIFY(enabledMeanwhile);
    const Grid &lines = w.preview().ExportGrid();
    QCOMPARE(lines.columnCount(), 36);
    QCOMPARE(lines.text(0, 0), QStringLiteral("部門彙總表(KPTYPE)"));
    QCOMPARE(lines.text(2, 0), QStringLiteral("3月  "));
    QCOMPARE(lines.text(3, 1), QStringLiteral("2")); // cakes
    QCOMPARE(lines.text(3, 2), QStringLiteral("600"));
    QCOMPARE(w.preview().fvProgID, QStringLiteral("RZT0301(D)"));
    QVERIFY(!w.busyPointer());
}

void SummaryWindowTest::shiftTurnoverKeepsTheHourglassUntilClosed()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/02");
    test::selectStores(w.criteria, {QStringLiteral("S01")});

    bool busyMeanwhile = false;
    QString status;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::E), [&](QWidget *) {
        busyMeanwhile = w.busyPointer();
        status = w.window.elaMsg->caption();
    }));
    QVERIFY(busyMeanwhile);
    QCOMPARE(status, QStringLiteral("列印完成"));
    const Grid &lines = w.preview().ExportGrid();
    QCOMPARE(lines.columnCount(), 7);
    QCOMPARE(lines.text(4, 0), QStringLiteral("95/03/01"));
    QCOMPARE(lines.text(4, 3), QStringLiteral("1100"));
    QCOMPARE(lines.text(6, 0), QStringLiteral("總平均"));
    QCOMPARE(lines.text(6, 3), QStringLiteral("1100"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
}

QTEST_MAIN(SummaryWindowTest)
#include "SummaryWindowTest.moc"
