// The buttons of the summary reports A, D and E: each shows its preview
// modally, with the main window in the state the report leaves it in
// meanwhile. One report per window.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "db/Schema.h"
#include "output/DocumentPage.h"
#include "output/PreviewDocument.h"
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
#include <QDateTime>
#include <QFontMetricsF>
#include <QSet>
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
    // Fixtures shared by the reports: on 1 March, 1000 ordered, 100 service and 25 complimentary;
    // shifts 1 and 2 with 400 and 700, making 1100; and two cakes of department 20 for 600.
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

// Every drawing step of a document as a line of text, fonts by their face
// and size (their numbers depend on what the document met before).
QStringList drawingSteps(const output::PreviewDocument &document)
{
    QStringList steps;
    for (int page = 0; page < document.PagesTotal(); ++page) {
        const output::DocumentPage &content = document.page(page);
        // The page size is part of the steps, so a change of orientation or paper shows even where
        // the drawing is alike.
        steps << QStringLiteral("page %1 %2x%3").arg(page).arg(content.size.width()).arg(
            content.size.height());
        for (const output::DrawOp &op : content.ops) {
            // Looked up for every step, but only text steps print its face and size; other kinds
            // print an empty face and 0, so fonts never differ there.
            const output::DocumentFont &font = document.fonts()[op.font];
            // Each line carries the kind, rectangle, font, alignment flags, clip state and text,
            // so a difference in any of them makes two lists unequal.
            steps << QStringLiteral("%1 %2,%3 %4x%5 %6 %7 %8 %9 %10")
                         .arg(int(op.kind))
                         .arg(op.rect.left())
                         .arg(op.rect.top())
                         .arg(op.rect.width())
                         .arg(op.rect.height())
                         .arg(op.kind == output::DrawOp::Kind::Text ? font.family : QString())
                         .arg(op.kind == output::DrawOp::Kind::Text ? font.points : 0)
                         .arg(op.flags)
                         .arg(op.clip)
                         .arg(op.text);
        }
    }
    return steps;
}

} // namespace

class SummaryWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void revenueSummaryTakesTheCheckBox();
    void revenueSummaryWithoutStoreLeavesItsWidthForReportF();
    void revenueSummaryFiguresStayInTheirColumns();
    void departmentSummaryLeavesTheWindowAsItIs();
    void shiftTurnoverKeepsTheHourglassUntilClosed();
    void shiftTurnoverStartsFromItsOwnPage();
};

void SummaryWindowTest::revenueSummaryTakesTheCheckBox()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    // With the box ticked, A adds the complimentary items to the order amount and service.
    w.window.chkAddFree->setChecked(true);

    bool busyMeanwhile = false;
    QString total;
    // pressButton clicks the button and runs the callback on the modal preview before it is left.
    // Its result tells whether a preview came up at all.
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::A), [&](QWidget *modal) {
        QVERIFY(qobject_cast<ui::frmPrint *>(modal));
        busyMeanwhile = w.busyPointer() && !test::reportButtonsInUse(w.window);
        // Row 3, column 3 of the exported grid is where 1000 + 100 + 25 = 1,125 lands.
        total = w.preview().ExportGrid().text(3, 3);
    }));
    QVERIFY(busyMeanwhile);
    // Order amount, service and the complimentary items.
    QCOMPARE(total, QStringLiteral("1,125"));
    // After the preview is left: the done message, the window enabled again and the busy pointer
    // gone.
    QCOMPARE(w.window.elaMsg->caption(), QStringLiteral("列印完成!!"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    QCOMPARE(w.preview().fvProgID, QStringLiteral("rzt0301(A)"));
}

void SummaryWindowTest::revenueSummaryFiguresStayInTheirColumns()
{
    // Four departments make 19 columns, wider than the landscape paper at
    // the print widths; a chain's totals run to hundreds of millions.
    ReportWindow w;
    // These rows go into the global connection after the window is up but before the run, so only
    // this test sees the wide chain data.
    for (const char *sql :
         {"insert into xxCODE (CodeType, Code, Dscp, Remark) values ('Itemcode', '01', '麵包類', ''),"
          " ('Itemcode', '02', '蛋糕類', ''), ('Itemcode', '03', '飲品類', ''),"
          " ('Itemcode', '04', '餐點類', '')",
          "insert into DSales (StoreID, OPDate, OrderAmt, Service, ItemFreeAmt, SalesNet,"
          " CheckAmt, CustTotal, Discount, DOAmt, Tax, DeptAmt01, DeptAmt02) values"
          " ('S02', '2006/03/01 00:00:00', 123456789, 98765432, 1234567, 222222222, 222222222,"
          " 123456, 7654321, 1111111, 11111111, 45678901, 56789012)"})
        globals().gCnn->execute(QString::fromUtf8(sql));
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    // S01 from the fixture and S02 with figures in the hundreds of millions give two data rows
    // between the titles and the totals.
    test::selectStores(w.criteria, {QStringLiteral("S01"), QStringLiteral("S02")});
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::A)));

    const output::PreviewDocument &doc = w.preview().document();
    const output::DocumentPage &page = doc.page(0);
    const std::vector<std::vector<int>> &ruleSets = doc.ruleSets();
    int cells = 0;
    QSet<double> sizes;
    // Each Rules step draws one table row's column edges. An index below zero has no set of edges
    // and is skipped.
    for (const output::DrawOp &rules : page.ops) {
        if (rules.kind != output::DrawOp::Kind::Rules || rules.index < 0)
            continue;
        const std::vector<int> &edges = ruleSets[size_t(rules.index)];
        // 19 columns need 20 edges.
        QCOMPARE(edges.size(), size_t(20));
        QVERIFY2(edges.front() >= doc.LeftMargin
                     && edges.back() <= doc.PageWidthTwips() - doc.RightMargin,
                 "the table stays between the margins");
        // Every text of the row: in its column, in the table's size, whole.
        for (const output::DrawOp &op : page.ops) {
            if (op.kind != output::DrawOp::Kind::Text || !rules.rect.contains(op.rect.center()))
                continue;
            // upper_bound finds the first edge right of the text's left side, and the edge before
            // it is the column's left. With edges 1000, 2000, 3000 and a left of 1500, the column
            // runs from 1000 to 2000.
            const auto right = std::upper_bound(edges.begin(), edges.end(), op.rect.left());
            // Text left of the first edge, or at or past the last, lies in no column.
            QVERIFY(right != edges.begin() && right != edges.end());
            const int columnLeft = *(right - 1);
            const int columnRight = *right;
            const double width = QFontMetricsF(doc.drawingFont(op.font)).horizontalAdvance(op.text);
            // Right-aligned text ends at the rectangle's right, and QRect::right() is one less
            // than left plus width, hence the +1. With a right of 2999 and a width of 800, the
            // text starts at 2200.
            const double textLeft = op.flags & Qt::AlignRight ? op.rect.right() + 1 - width
                                                               : op.rect.left();
            QVERIFY2(textLeft >= columnLeft && textLeft + width <= columnRight,
                     qPrintable(QStringLiteral("%1: %2 twips wide in a column of %3")
                                    .arg(op.text).arg(width).arg(columnRight - columnLeft)));
            // A clipped text would be cut short, so every figure must be drawn whole.
            QVERIFY2(!op.clip, qPrintable(op.text));
            sizes.insert(doc.fonts()[op.font].points);
            ++cells;
        }
    }
    QCOMPARE(cells, 4 * 19); // the titles, two stores and the totals
    // One point size across all cells means no column's figures were shrunk to fit.
    QCOMPARE(sizes.size(), 1); // no figure drawn smaller than the others
    QCOMPARE(w.preview().ExportGrid().text(5, 0), QStringLiteral("合計"));
}

void SummaryWindowTest::revenueSummaryWithoutStoreLeavesItsWidthForReportF()
{
    ReportWindow w;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");

    // The table is laid out before the store check ends the run.
    QVERIFY(!test::pressButton(w.window.reportButton(ReportId::A)));
    // With no store chosen, the run stops with this message and shows no preview.
    QCOMPARE(w.window.elaMsg->caption(), QStringLiteral("請選擇要列印的分店"));
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.busyPointer());
    QCOMPARE(w.criteria.fgList.rowCount(), 1);

    test::selectStores(w.criteria, {QStringLiteral("S01")});
    // F, run in the same window after A stopped early, must still come out with its own 14
    // columns.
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
    // D leaves the main window enabled while its preview is up, unlike the busy state that A and E
    // keep.
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::D),
                    [&](QWidget *) { enabledMeanwhile = w.window.isEnabled(); }));
    QVERIFY(enabledMeanwhile);
    const Grid &lines = w.preview().ExportGrid();
    QCOMPARE(lines.columnCount(), 36);
    QCOMPARE(lines.text(0, 0), QStringLiteral("部門彙總表(KPTYPE)"));
    // Row 2 starts with the month label. Row 3 holds the cake department's quantity and amount
    // from ORDERSUM.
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
    // Read during the preview: E keeps the busy pointer and already shows its done message while
    // the preview is up.
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::E), [&](QWidget *) {
        busyMeanwhile = w.busyPointer();
        status = w.window.elaMsg->caption();
    }));
    QVERIFY(busyMeanwhile);
    QCOMPARE(status, QStringLiteral("列印完成"));
    const Grid &lines = w.preview().ExportGrid();
    QCOMPARE(lines.columnCount(), 7);
    // 95/03/01 is 1 March 2006 in ROC years, and its two shifts, 400 and 700, add to 1100.
    QCOMPARE(lines.text(4, 0), QStringLiteral("95/03/01"));
    QCOMPARE(lines.text(4, 3), QStringLiteral("1100"));
    QCOMPARE(lines.text(6, 0), QStringLiteral("總平均"));
    QCOMPARE(lines.text(6, 3), QStringLiteral("1100"));
    QVERIFY(w.window.isEnabled());
    // Leaving the preview ends the busy state.
    QVERIFY(!w.busyPointer());
}

void SummaryWindowTest::shiftTurnoverStartsFromItsOwnPage()
{
    // E sets no orientation or side margins of its own: after MVP (700
    // twips either side) it must still be drawn as in a session of its own.
    const auto runShiftTurnover = [](ReportWindow &w, bool afterMvp) {
        w.criteria.txtDateB = QStringLiteral("95/03/01");
        w.criteria.txtDateE = QStringLiteral("95/03/02");
        test::selectStores(w.criteria, {QStringLiteral("S01")});
        // A fixed clock keeps the printed time the same in both runs, so only the layout can
        // differ.
        w.preview().setClock([] { return QDateTime(QDate(2006, 3, 15), QTime(9, 30)); });
        if (afterMvp) {
            bool shown = test::pressButton(w.window.reportButton(ReportId::MVP));
            // If MVP's preview is missing or its margin is not set, the comparison would prove
            // nothing, so a marker is returned instead.
            if (!shown || w.preview().document().LeftMargin != 700)
                return QStringList {QStringLiteral("MVP did not run")};
        }
        if (!test::pressButton(w.window.reportButton(ReportId::E)))
            return QStringList {QStringLiteral("E did not run")};
        return drawingSteps(w.preview().document());
    };

    QStringList fresh;
    {
        // Each run gets its own window in its own scope, so the first window is gone before the
        // second is built.
        ReportWindow w;
        fresh = runShiftTurnover(w, false);
    }
    QStringList afterMvp;
    {
        ReportWindow w;
        afterMvp = runShiftTurnover(w, true);
    }
    // Two failures could give equal one-line lists; more than ten steps shows that E really drew.
    QVERIFY(fresh.size() > 10);
    QCOMPARE(afterMvp, fresh);
}

QTEST_MAIN(SummaryWindowTest)
#include "SummaryWindowTest.moc"
