// The report buttons of the main window: the run frame's checks, the busy
// state and the modal preview, as the user meets them.

#include "ui/fmRZT0301.h"

#include "charts/ChartDrawing.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "ui/CriteriaField.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::fmRZT0301;

namespace {

// A head office with two stores' daily sales in March 2006, shown with ROC
// dates; the window with its real user interface and preview window.
class ReportWindow : public test::ShownMainWindow
{
public:
    // The two rows fall on different days, so a one-day range on 95/03/01 (ROC year 95 is 2006)
    // counts only S01, while the whole of March sums both stores to 1,000 + 500 = 1,500. S02's
    // CustTotal of 0 gives it no customers.
    ReportWindow()
        : ShownMainWindow({"insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) "
                           "values ('S01', '2006/03/01 00:00:00', 1000, 1100, 3),"
                           "('S02', '2006/03/02 00:00:00', 500, 500, 0)"})
    {
    }
};

} // namespace

// Each private slot is a test case that QTEST_MAIN runs. A slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row.
class ReportWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksStopTheRunInTheirOrder_data();
    void checksStopTheRunInTheirOrder();
    void reportShowsItsPreviewModally();
    void exportWidthFollowsTheAnnualReport();
    void chartPagesOnlyWithTheirCheckBox();
    void failureIsReportedAndTheWindowComesBack();
    void previewIsUsableOnEveryRun();
};

void ReportWindowTest::checksStopTheRunInTheirOrder_data()
{
    // Every row leaves stores false, so the "no store" row reaches the store check only because
    // its dates are valid and in order.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("stores");
    QTest::addColumn<QString>("message");
    // The date checks come before the store check.
    QTest::newRow("empty begin date") << ""
                                      << "95/03/31" << false << "請輸入統計日期";
    // 95/02/30 is no real date, so it fails with the same message as an empty begin date, not with
    // the order message.
    QTest::newRow("invalid end date") << "95/03/01"
                                      << "95/02/30" << false << "請輸入統計日期";
    QTest::newRow("dates out of order") << "95/03/31"
                                        << "95/03/01" << false << "日期輸入錯誤";
    QTest::newRow("no store") << "95/03/01"
                              << "95/03/31" << false << "請選擇分店";
}

// Runs once per data row. Whichever check fails first must show its message and leave the window
// enabled, with the normal pointer.
void ReportWindowTest::checksStopTheRunInTheirOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, stores);
    QFETCH(QString, message);
    ReportWindow w;
    w.criteria.txtDateB = from;
    w.criteria.txtDateE = to;
    if (stores)
        test::selectStores(w.criteria, {QStringLiteral("S01")});
    // Puts a marker line at grid cell (0,0) before the press. If a failed check cleared or
    // refilled the preview, the comparison below would no longer find "earlier report".
    w.preview().ResetPage(3);
    w.preview().AddFGLine(QStringLiteral("earlier report"));

    // pressButton returns false here, where the successful runs in the other tests get true.
    QVERIFY(!test::pressButton(w.window.reportButton(ReportId::F)));
    QCOMPARE(w.window.elaMsg->caption(), message);
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    // The preview was not touched.
    QCOMPARE(w.preview().ExportGrid().text(0, 0), QStringLiteral("earlier report"));
}

void ReportWindowTest::reportShowsItsPreviewModally()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/01");
    test::selectStores(w.criteria, {QStringLiteral("S01"), QStringLiteral("S02")});

    // The flags start at the opposite of what is expected, so the checks fail if the callback
    // never runs while the preview is open.
    bool mainWindowEnabled = true;
    bool busyMeanwhile = true;
    QString shownLine;
    QString title;
    // The callback runs while the modal preview is open, so what it records is the state during
    // the run, not after it. A QVERIFY inside it leaves only the callback.
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F), [&](QWidget *modal) {
        QVERIFY(qobject_cast<ui::frmPrint *>(modal));
        title = modal->windowTitle();
        mainWindowEnabled = test::reportButtonsInUse(w.window);
        busyMeanwhile = w.busyPointer();
        // Row 3, column 1 holds S01's check amount of 1,100 from its 95/03/01 row.
        shownLine = w.preview().ExportGrid().text(3, 1);
    }));
    QVERIFY(!mainWindowEnabled);
    QCOMPARE(title, QStringLiteral("區間營業額統計表(F) 95/03/01 至 95/03/01 - 報表預覽畫面"));
    // Report F sets the pointer back before it shows its preview.
    QVERIFY(!busyMeanwhile);
    // One day: only S01's first day counts; average 1000 / 3 shown whole.
    QCOMPARE(shownLine, QStringLiteral("1,100"));
    const Grid &lines = w.preview().ExportGrid();
    // S01 has SalesNet 1000 over 3 customers: 1000 / 3 = 333.33, which is shown as 333.
    QCOMPARE(lines.text(3, 4), QStringLiteral("333"));
    // S02's only sale is on 03/02, so the one-day range gives it 0.
    QCOMPARE(lines.text(4, 1), QStringLiteral("0"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    // The preview records which program and report produced it.
    QCOMPARE(w.preview().fvProgID, QStringLiteral("rzt0301(F)"));
}

void ReportWindowTest::exportWidthFollowsTheAnnualReport()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    w.criteria.txtYear = QStringLiteral("95");
    test::selectStores(w.criteria, {QStringLiteral("S01"), QStringLiteral("S02")});

    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F)));
    // Report F alone fills 10 columns.
    QCOMPARE(w.preview().ExportGrid().columnCount(), 10);

    // Report B keeps the main window's hourglass while its preview is open;
    // the preview itself has the arrow.
    bool mainWindowBusy = false;
    // Starts true so that a callback that never runs cannot pass the check that the preview is not
    // busy.
    bool previewBusy = true;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::B), [&](QWidget *modal) {
        mainWindowBusy = w.window.cursor().shape() == Qt::WaitCursor;
        // The preview counts as busy if any application-wide override cursor is set, since that
        // would cover the modal too, or if the modal's own cursor is the hourglass.
        previewBusy = QApplication::overrideCursor() != nullptr
            || modal->cursor().shape() == Qt::WaitCursor;
    }));
    QVERIFY(mainWindowBusy);
    QVERIFY(!previewBusy);
    QCOMPARE(w.preview().ExportGrid().columnCount(), 14);
    QCOMPARE(w.preview().ExportGrid().text(3, 3), QStringLiteral("1,000"));
    // Row 5, column 13 reads 1,500, both stores' 1,000 and 500 together.
    QCOMPARE(w.preview().ExportGrid().text(5, 13), QStringLiteral("1,500"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());

    // Runs F again after B, to see whether the grid width carries over from the annual report.
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F)));
    const Grid &lines = w.preview().ExportGrid();
    // F now has 14 columns instead of its own 10. Its totals row still fills only its own columns,
    // so column 5 stays empty.
    QCOMPARE(lines.columnCount(), 14);
    QCOMPARE(lines.text(5, 0), QStringLiteral("合計"));
    QCOMPARE(lines.text(5, 2), QStringLiteral("1,500"));
    QVERIFY(lines.text(5, 5).isEmpty());
}

// 附圖表 ticked by a click gives report B its two chart pages after the
// table; a second click takes them away again.
void ReportWindowTest::chartPagesOnlyWithTheirCheckBox()
{
    // The chart painter must be installed before report B can draw its chart pages.
    QVERIFY(charts::installChartPainter());
    ReportWindow w;
    w.criteria.txtYear = QStringLiteral("95");
    test::selectStores(w.criteria, {QStringLiteral("S01"), QStringLiteral("S02")});
    // Walks every page's draw operations and, for each chart operation, records its 1-based page
    // number and the title of the chart it indexes. Pages without charts add nothing.
    const auto chartPages = [&] {
        const output::PreviewDocument &document = w.preview().document();
        QStringList titles;
        for (int page = 0; page < document.PagesTotal(); ++page) {
            for (const output::DrawOp &op : document.page(page).ops) {
                if (op.kind == output::DrawOp::Kind::Chart)
                    titles << QString::number(page + 1) + u' '
                            + document.charts().at(size_t(op.index)).title;
            }
        }
        return titles;
    };

    // The box starts unticked, so the first run shows the plain one-page table.
    QVERIFY(!w.window.chkCharts->isChecked());
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::B)));
    QCOMPARE(w.preview().document().PagesTotal(), 1);
    QVERIFY(chartPages().isEmpty());

    // x = 8 at half the height aims at the box itself rather than its label. The next check
    // confirms that the click reached the criteria.
    QTest::mouseClick(w.window.chkCharts, Qt::LeftButton, {},
                      QPoint(8, w.window.chkCharts->height() / 2)); // on its box
    QVERIFY(w.criteria.chkCharts);
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::B)));
    // One table page plus the two chart pages gives 3.
    QCOMPARE(w.preview().document().PagesTotal(), 3);
    QCOMPARE(chartPages(), QStringList({QStringLiteral("2 分店年營收彙總表 各月營收"),
                                        QStringLiteral("3 分店年營收彙總表 各店全年合計")}));

    // A second click on the same spot unticks the box, and the report drops back to one page.
    QTest::mouseClick(w.window.chkCharts, Qt::LeftButton, {},
                      QPoint(8, w.window.chkCharts->height() / 2)); // on its box
    QVERIFY(!w.criteria.chkCharts);
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::B)));
    QCOMPARE(w.preview().document().PagesTotal(), 1);
}

void ReportWindowTest::failureIsReportedAndTheWindowComesBack()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    // The window is built with the table in place. Dropping it afterwards makes report F fail only
    // when it queries DSales.
    globals().gCnn->execute(QStringLiteral("drop table DSales"));

    QString boxText;
    bool busyMeanwhile = false;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F), [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        boxText = box->text();
        // Records whether the report buttons are out of use while the error box is still open.
        busyMeanwhile = !test::reportButtonsInUse(w.window);
    }));
    QVERIFY(boxText.contains(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")));
    QVERIFY(busyMeanwhile);
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    // The handler name must appear both in the box text and in the error log of the test folder.
    QVERIFY(w.folder.errorLog().contains(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")));
}

// The main window stays disabled while a report runs, yet its preview comes
// up usable on every run, not only the first: three reports in a row, each
// paged with the mouse and left with Esc or with "離開".
void ReportWindowTest::previewIsUsableOnEveryRun()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    w.criteria.txtYear = QStringLiteral("95");
    // Enough stores for two pages in each report: one day's sales and one
    // discounted check each.
    QStringList codes;
    // Eighty stores are enough to give each report at least two pages. The zero-padded arg turns i
    // = 7 into "T07" and i = 80 into "T80".
    for (int i = 1; i <= 80; ++i) {
        const QString code = QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        codes << code;
        globals().gCnn->execute(
            QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) "
                           "values ('%1', '2006/03/05 00:00:00', %2, %2, 4)")
                .arg(code)
                .arg(100 * i));
        // Each store gets one check with a discount of 10. Odd i gets the remark 員工 and even i
        // gets 貴賓, so both kinds appear.
        globals().gCnn->execute(
            QStringLiteral("insert into OCHECK (StoreID, OPDate, CheckNo, Discount, CheckAmt, "
                           "CustTotal, Remark) values ('%1', '2006/03/05 00:00:00', '1', 10, "
                           "90, 1, '%2')")
                .arg(code, i % 2 ? QStringLiteral("員工") : QStringLiteral("貴賓")));
    }
    test::selectStores(w.criteria, codes);

    struct Run
    {
        QPushButton *button;
        // Chooses how the preview is left: the Esc key, or a click on the cmdExit button.
        bool escape; // else "離開"
    };
    // F and B are left with Esc and G with the button, so both ways are tried across three runs in
    // a row.
    for (const Run &run : {Run {w.window.reportButton(ReportId::F), true},
                           Run {w.window.reportButton(ReportId::G), false},
                           Run {w.window.reportButton(ReportId::B), true}}) {
        const QString report = run.button->objectName();
        bool mainWindowDisabled = false;
        bool previewEnabled = false;
        int pages = 0;
        int pageAfterNext = 0;
        bool left = false;
        // The button's object name is the failure message, so a failing check names the report.
        QVERIFY2(test::pressButton(run.button,
                         [&](QWidget *modal) {
                             auto *frm = qobject_cast<ui::frmPrint *>(modal);
                             // If the modal is not a preview, the flags keep their false or zero
                             // values and the checks after the press fail.
                             if (!frm)
                                 return;
                             auto *next = frm->findChild<QPushButton *>(QStringLiteral("cmdNext"));
                             auto *exit = frm->findChild<QPushButton *>(QStringLiteral("cmdExit"));
                             mainWindowDisabled = !test::reportButtonsInUse(w.window);
                             previewEnabled
                                 = frm->isEnabled() && next->isEnabled() && exit->isEnabled();
                             pages = w.preview().document().PagesTotal();
                             // One click on cmdNext from the first page must leave PageOnView at
                             // 2. This needs the pages >= 2 checked below.
                             QTest::mouseClick(next, Qt::LeftButton);
                             pageAfterNext = w.preview().PageOnView;
                             if (run.escape) {
                                 QWidget *focus = frm->focusWidget();
                                 // Esc goes to the widget with focus if there is one, else to the
                                 // form itself.
                                 QTest::keyClick(focus ? focus : frm, Qt::Key_Escape);
                             } else {
                                 QTest::mouseClick(exit, Qt::LeftButton);
                             }
                             // The preview counts as left only once it is hidden.
                             left = !frm->isVisible();
                         }),
                 qPrintable(report));
        QVERIFY2(mainWindowDisabled, qPrintable(report));
        QVERIFY2(previewEnabled, qPrintable(report));
        QVERIFY2(pages >= 2, qPrintable(report));
        QVERIFY2(pageAfterNext == 2, qPrintable(report));
        QVERIFY2(left, qPrintable(report));
        // Each run must give the main window back before the next button is pressed.
        QVERIFY2(w.window.isEnabled(), qPrintable(report));
    }
}

// Creates the application the widgets need and runs the slots of ReportWindowTest.
QTEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
