// The register invoice list from its button: a new modeless list window
// for every run, beside a main window that stays in use, each window with
// its own document and export.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/Schema.h"
#include "output/ExportFiles.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/Codepage.h"
#include "shell/GlobalSettings.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/frmVSPBlank.h"

#include "DbTestSupport.h"
#include "MainWindowSupport.h"
#include "SessionSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::fmRZT0301;
using rzt::ui::frmVSPBlank;

class InvoiceWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRunOpensAListOfItsOwnBesideTheMainWindow();
    void listsAreWindowsThatGoBehindTheMainWindow();
    void listsOpenCascadedWithinTheScreen();
};

void InvoiceWindowTest::eachRunOpensAListOfItsOwnBesideTheMainWindow()
{
    test::ShownMainWindow w({"insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                             "values ('S01', '一店', '01', 1, 'C01')"});
    test::addStoreDatabases(w.folder);
    test::makeStoreDatabase(
        w.folder, QStringLiteral("C01"),
        {QStringLiteral(
            "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, POSID, InvAmt, Remark, UserID, "
            "DelMark) values "
            "('AB01', '2006/03/01 00:00:00', '2006/03/01 10:00:00', '2006/03/01 00:00:00', '01', "
            "105, '現金', 'A001', 'N'), "
            "('AB02', '2006/03/02 00:00:00', '2006/03/02 10:00:00', '2006/03/02 00:00:00', '01', "
            "210, '現金', 'A001', 'N')")});
    fmRZT0301 &window = w.window;
    reports::ReportCriteria &criteria = w.criteria;
    const test::SuiteFolder &folder = w.folder;
    test::selectStores(criteria, {QStringLiteral("S01")});

    // March, then only its second day: two lists, both open.
    criteria.txtDateB = QStringLiteral("95/03/01");
    criteria.txtDateE = QStringLiteral("95/03/31");
    window.reportButton(ReportId::H)->click();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(window.isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(test::shownInvoiceLists().size(), 1);
    QPointer<frmVSPBlank> march = test::shownInvoiceLists().at(0);
    criteria.txtDateB = QStringLiteral("95/03/02");
    window.reportButton(ReportId::H)->click();
    QList<frmVSPBlank *> open = test::shownInvoiceLists();
    QCOMPARE(open.size(), 2);
    QVERIFY(window.isEnabled());
    QVERIFY(open.removeOne(march.data()));
    frmVSPBlank *secondDay = open.at(0);
    QVERIFY(!march->isModal());
    QCOMPARE(march->preview().ExportGrid().rowCount(), 4); // heading, titles, two invoices
    QCOMPARE(secondDay->preview().ExportGrid().rowCount(), 3);

    // Each window saves its own lines, whichever ran last.
    const QString csv = folder.path(QStringLiteral("march.csv"));
    march->setSaveFileDialog([&](QWidget *, const output::SaveDialogRequest &) { return csv; });
    march->saveCsv();
    const QString text = fromSystemCodepage(test::readAll(csv));
    QVERIFY2(text.contains(QStringLiteral("AB01,2006/03/01 10:00,100,5,105")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("AB02,")), qPrintable(text));

    // Closing one leaves the other; the closed one is gone with its document.
    QTest::keyClick(march, Qt::Key_Escape);
    QTRY_VERIFY(march.isNull());
    QVERIFY(secondDay->isVisible());
    QCOMPARE(secondDay->preview().ExportGrid().rowCount(), 3);
}

// A list is a window of its own, not a dialog kept above the main window:
// the main window can be brought forward over it. Two lists of one report
// are told apart by their titles and open one below the other.
void InvoiceWindowTest::listsAreWindowsThatGoBehindTheMainWindow()
{
    test::ShownMainWindow w({"insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                             "values ('S01', '一店', '01', 1, 'C01')"});
    test::addStoreDatabases(w.folder);
    test::makeStoreDatabase(w.folder, QStringLiteral("C01"), {});
    fmRZT0301 &window = w.window;
    w.criteria.txtDateB = QStringLiteral("95/03/01");
    w.criteria.txtDateE = QStringLiteral("95/03/31");
    test::selectStores(w.criteria, {QStringLiteral("S01")});
    QTest::mouseClick(window.reportButton(ReportId::H), Qt::LeftButton);
    QTest::mouseClick(window.reportButton(ReportId::H), Qt::LeftButton);
    const QList<frmVSPBlank *> lists = test::shownInvoiceLists();
    QCOMPARE(lists.size(), 2);
    QStringList titles;
    for (frmVSPBlank *list : lists) {
        QCOMPARE(list->windowType(), Qt::Window);
        QVERIFY(!list->isModal());
        QVERIFY(list->windowHandle());
        QCOMPARE(list->windowHandle()->transientParent(), nullptr);
        QVERIFY(list->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        titles << list->windowTitle();
    }
    titles.sort();
    QCOMPARE(titles,
             (QStringList {QStringLiteral("收銀機發票明細表(H) 95/03/01 至 95/03/31 (1)"),
                           QStringLiteral("收銀機發票明細表(H) 95/03/01 至 95/03/31 (2)")}));
    QTRY_VERIFY(QApplication::activeWindow() != &window);

    // The main window comes forward over the lists, which stay open.
    window.raise();
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(test::shownInvoiceLists().size(), 2);

    // The later list opens below and right of the earlier one.
    frmVSPBlank *first = lists.at(0)->windowTitle().endsWith(QLatin1String("(1)")) ? lists.at(0)
                                                                                   : lists.at(1);
    frmVSPBlank *second = first == lists.at(0) ? lists.at(1) : lists.at(0);
    QCOMPARE(second->pos(), first->pos() + QPoint(frmVSPBlank::CascadeStep, frmVSPBlank::CascadeStep));
    for (frmVSPBlank *list : lists)
        list->close();
}

void InvoiceWindowTest::listsOpenCascadedWithinTheScreen()
{
    const QRect area(0, 0, 1600, 1000);
    const QSize size(1200, 750);
    QCOMPARE(frmVSPBlank::cascadePosition(area, size, std::nullopt), QPoint(0, 0));
    QCOMPARE(frmVSPBlank::cascadePosition(area, size, QPoint(64, 64)), QPoint(96, 96));
    // The next step would leave the screen: back to the corner.
    QCOMPARE(frmVSPBlank::cascadePosition(area, size, QPoint(380, 230)), QPoint(0, 0));
    QCOMPARE(frmVSPBlank::cascadePosition(QRect(10, 20, 1600, 1000), size, std::nullopt),
             QPoint(10, 20));
}

QTEST_MAIN(InvoiceWindowTest)
#include "InvoiceWindowTest.moc"
