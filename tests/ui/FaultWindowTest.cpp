// Faults from outside while the desktop program runs reports: the
// head-office server going away in the middle of a report, and store
// databases that vanish or are locked after the store list was read. The
// user is told, the window stays up and usable, and the next report runs
// once the fault is gone.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/Schema.h"
#include "output/ReportPreview.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "ui/StatusLine.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/frmVSPBlank.h"

#include "DbTestSupport.h"
#include "MainWindowSupport.h"
#include "PressButton.h"
#include "ServerRelay.h"
#include "SessionSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::fmRZT0301;
using rzt::ui::frmVSPBlank;

namespace {

// The window's own user interface, with a hook on the step a report is at
// (the store whose database it is about to read).
class SteppedUserInterface : public ui::WidgetUserInterface
{
public:
    bool progress(const RunProgress &progress) override
    {
        const bool goOn = ui::WidgetUserInterface::progress(progress);
        if (onStep && !progress.store.isEmpty())
            onStep(progress.where());
        return goOn;
    }
    std::function<void(const QString &)> onStep;
};

// The main window over a head office that the test has already opened.
class FaultWindow
{
public:
    FaultWindow()
        : window(*session, criteria)
        , previews(&window)
    {
        widgets.setMainWindow(&window);
        setUserInterface(&widgets);
        session->setPreviews(previews);
        window.Form_Load(QDate(2006, 3, 15));
        window.show();
        criteria.txtDateB = QStringLiteral("95/03/01");
        criteria.txtDateE = QStringLiteral("95/03/31");
    }
    ~FaultWindow()
    {
        for (frmVSPBlank *list : test::shownInvoiceLists())
            delete list;
        setUserInterface(nullptr);
        widgets.setMainWindow(nullptr);
        window.hide();
        releaseConnections();
    }

    // The text of the message box a press brings up; nullopt when the
    // modal window is no message box or none comes up.
    std::optional<QString> pressForMessage(QPushButton *button)
    {
        std::optional<QString> text;
        test::pressButton(button, [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
        });
        return text;
    }

    // The window is back for the next report: enabled, pointer normal.
    bool usable() const
    {
        return window.isEnabled() && QApplication::overrideCursor() == nullptr
            && !(window.testAttribute(Qt::WA_SetCursor)
                 && window.cursor().shape() == Qt::WaitCursor);
    }

    // The first cells (store code or invoice number) of the export lines
    // below the title lines.
    static QStringList column(const Grid &grid, int column, int firstRow)
    {
        QStringList cells;
        for (int row = firstRow; row < grid.rowCount(); ++row)
            cells << grid.text(row, column);
        return cells;
    }

    reports::ReportCriteria criteria;
    SteppedUserInterface widgets;
    std::unique_ptr<reports::Session> session = test::makeSession(widgets);
    fmRZT0301 window;
    ui::WidgetPreviewPresenter previews;
};

} // namespace

class FaultWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverStoppingMidReportLeavesTheWindowReady_data();
    void serverStoppingMidReportLeavesTheWindowReady();
    void storeDatabaseChangingAfterTheStoreList_data();
    void storeDatabaseChangingAfterTheStoreList();
};

void FaultWindowTest::serverStoppingMidReportLeavesTheWindowReady_data()
{
    QTest::addColumn<bool>("odbc");
    QTest::newRow("libpq") << false;
    QTest::newRow("ODBC") << true;
}

// Report F over a thousand stores with the head office on PostgreSQL behind
// a relay that stops halfway through the second run: the failure is shown
// and logged, no preview comes up, the window is usable; once the server is
// back the same button produces the whole report again, also when the
// session was dropped while the window stood idle.
void FaultWindowTest::serverStoppingMidReportLeavesTheWindowReady()
{
    QFETCH(bool, odbc);
    const std::optional<test::PgServer> server = test::pgServer();
    if (!server) {
        if (qgetenv("CI") == "true")
            QFAIL("the PostgreSQL test server is not running (scripts/test starts it)");
        QSKIP("no PostgreSQL test server (RZT_TEST_PG_HOST unset)");
    }
    const test::PgSchema schema(*server);
    test::ServerRelay relay(server->port.toInt());
    QVERIFY(relay.port() > 0);
    const test::PgServer throughRelay = server->through(relay.port());

    test::SuiteFolder folder;
    GlobalSettings &g = globals();
    g.gCalendar = QStringLiteral("CC/MM/DD");
    g.gDateSep = QStringLiteral("/");
    g.gAmtFmt = QStringLiteral("#,##0");
    g.program.executableName = QStringLiteral("rzt0301");
    g.gCnn = std::make_shared<db::Connection>(odbc ? throughRelay.odbcString(schema.name())
                                                   : throughRelay.qpsqlString(schema.name()));
    g.gCnn->open();
    SetDBType();
    db::runScript(*g.gCnn, db::schemaScript(QStringLiteral("headoffice"), db::Backend::Postgres));
    QStringList codes;
    QStringList rows;
    for (int i = 1; i <= 1000; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        codes << code;
        rows << QStringLiteral("('%1', '2006/03/0%2', %3, %3, 2)").arg(code).arg(i % 9 + 1).arg(i);
    }
    g.gCnn->execute(
        QStringLiteral(
            "insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) values ")
        + rows.join(QLatin1String(", ")));

    FaultWindow w;
    test::selectStores(w.criteria, codes);
    const auto storeLines = [&] {
        return FaultWindow::column(w.previews.reportPreview().ExportGrid(), 0, 0)
            .filter(QRegularExpression(QStringLiteral("^S\\d{4}$")));
    };

    const qint64 before = relay.serverBytes();
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F)));
    const QStringList full = storeLines();
    QCOMPARE(full.size(), 1000);
    const qint64 runBytes = relay.serverBytes() - before;

    relay.stopAfter(runBytes / 2);
    const int entries = int(folder.errorLog().count(QStringLiteral("**記錄時間 - ")));
    const std::optional<QString> message = w.pressForMessage(w.window.reportButton(ReportId::F));
    QVERIFY(relay.stopped());
    QVERIFY2(message && message->contains(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")),
             qPrintable(message.value_or(QStringLiteral("(no message box)"))));
    QVERIFY(w.usable());
    QCOMPARE(int(folder.errorLog().count(QStringLiteral("**記錄時間 - "))), entries + 1);

    // Still away: the next press says so again, and the window stays usable.
    const std::optional<QString> still = w.pressForMessage(w.window.reportButton(ReportId::F));
    QVERIFY2(still.has_value(), "no message while the server is away");
    QVERIFY(w.usable());

    relay.restart();
    bool previewed = false;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F), [&](QWidget *modal) {
        previewed = qobject_cast<QMessageBox *>(modal) == nullptr;
    }));
    QVERIFY(previewed);
    QCOMPARE(storeLines(), full);
    QVERIFY(w.usable());

    // The server drops the session while the program is idle (a restart,
    // an idle time-out) and is back before the next press: the first report
    // opens a new session and comes up whole.
    relay.stop();
    QTRY_VERIFY(relay.stopped());
    relay.restart();
    previewed = false;
    QVERIFY(test::pressButton(w.window.reportButton(ReportId::F), [&](QWidget *modal) {
        previewed = qobject_cast<QMessageBox *>(modal) == nullptr;
    }));
    QVERIFY(previewed);
    QCOMPARE(storeLines(), full);
}

void FaultWindowTest::storeDatabaseChangingAfterTheStoreList_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("when"); // the store whose step brings the change
    QTest::addColumn<QString>("change"); // "remove" or "lock" S02's database
    QTest::addColumn<QStringList>("listed"); // stores listed; empty: the run fails
    QTest::addColumn<bool>("loggedUnreachable"); // "連接S02資料庫失敗" in the activity log

    const QStringList all {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")};
    const QStringList withoutS02 {QStringLiteral("S01"), QStringLiteral("S03")};
    // Before its turn: S02 cannot be opened and is left out. After it was
    // opened: a removed file is still read through the open connection; a
    // lock makes its statement fail, which ends the run.
    QTest::newRow("H, removed before its turn") << "H"
                                                << "S01"
                                                << "remove" << withoutS02 << true;
    QTest::newRow("H, removed once opened") << "H"
                                            << "S02"
                                            << "remove" << all << false;
    QTest::newRow("H, locked once opened") << "H"
                                           << "S02"
                                           << "lock" << QStringList() << false;
    QTest::newRow("MVP, removed before its turn") << "MVP"
                                                  << "S01"
                                                  << "remove" << withoutS02 << false;
    QTest::newRow("MVP, removed once opened") << "MVP"
                                              << "S02"
                                              << "remove" << all << false;
    QTest::newRow("MVP, locked once opened") << "MVP"
                                             << "S02"
                                             << "lock" << QStringList() << false;
}

// Three stores with a database each; during the run, at the step of one
// store, S02's database is removed or locked by another program. H and MVP
// go on with the stores they can read, or end by the failure rule when a
// store rejects its statement; either way the window is usable afterwards
// and, with the database back, the next run lists every store.
void FaultWindowTest::storeDatabaseChangingAfterTheStoreList()
{
    QFETCH(QString, report);
    QFETCH(QString, when);
    QFETCH(QString, change);
    QFETCH(QStringList, listed);
    QFETCH(bool, loggedUnreachable);

    test::SuiteFolder folder;
    // Whether a store is read before or after the change depends on when
    // its turn comes: one store after the other, as the steps tell it.
    folder.writeIni(QStringLiteral("StoreConnections=1"));
    GlobalSettings &g = globals();
    g.gCalendar = QStringLiteral("CC/MM/DD");
    g.gDateSep = QStringLiteral("/");
    g.program.executableName = QStringLiteral("rzt0301");
    test::openSqliteHeadOffice(folder.path(QStringLiteral("DAT/HQ.db")));
    test::addStoreDatabases(folder);
    const QStringList stores {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")};
    const auto databasePath = [&](const QString &store) {
        return folder.path(QStringLiteral("DAT/STORE_C%1.db").arg(store.mid(1)));
    };
    QByteArray s02Bytes;
    for (const QString &store : stores) {
        g.gCnn->execute(
            QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                           "values ('%1', '%1', '01', %2, 'C%3')")
                .arg(store)
                .arg(store.mid(1).toInt())
                .arg(store.mid(1)));
        // The invoice number and the ticket number are the store's code.
        test::makeStoreDatabase(
            folder, QStringLiteral("C%1").arg(store.mid(1)),
            {QStringLiteral("insert into INVOICE (InvNo, InvDate, FileDate, OPDate, POSID, "
                            "InvAmt, Remark, UserID, DelMark) values ('%1', "
                            "'2006/03/01 00:00:00', '2006/03/01 10:00:00', "
                            "'2006/03/01 00:00:00', '01', 105, '現金', 'A001', 'N')")
                 .arg(store),
             QStringLiteral("insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, "
                            "ItemCode, Price, Remark) values ('2006/03/03 00:00:00', "
                            "'0007', 1, '10:00:00', '離線核銷', 85, '%1')")
                 .arg(store)});
    }
    s02Bytes = test::readAll(databasePath(QStringLiteral("S02")));

    FaultWindow w;
    test::selectStores(w.criteria, stores);
    QPushButton *button
        = w.window.reportButton(report == QLatin1String("H") ? ReportId::H : ReportId::MVP);
    std::unique_ptr<db::Connection> lock;
    bool changed = false;
    w.widgets.onStep = [&](const QString &where) {
        if (where != when || changed)
            return;
        changed = true;
        const QString path = databasePath(QStringLiteral("S02"));
        if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        } else {
            lock = std::make_unique<db::Connection>(QStringLiteral("Provider=SQLite;Data Source=")
                                                    + path);
            lock->open();
            lock->execute(QStringLiteral("begin exclusive"));
        }
    };

    // What a run lists: the stores of the invoice list it opened (the
    // last cell of an invoice line), or of the preview (the first cell);
    // nullopt when a message box came up instead.
    const auto run = [&]() -> std::optional<QStringList> {
        if (report == QLatin1String("H")) {
            std::optional<QString> message = w.pressForMessage(button);
            if (message)
                return std::nullopt;
            const QList<frmVSPBlank *> open = test::shownInvoiceLists();
            if (open.size() != 1)
                return std::nullopt;
            QPointer<frmVSPBlank> list = open.first();
            const Grid &lines = list->preview().ExportGrid();
            const QStringList found = FaultWindow::column(lines, 11, 2);
            list->close();
            // A closed list deletes itself.
            if (!QTest::qWaitFor([&] { return list.isNull(); }))
                return std::nullopt;
            return found;
        }
        bool previewed = false;
        test::pressButton(button,
                [&](QWidget *modal) { previewed = qobject_cast<QMessageBox *>(modal) == nullptr; });
        if (!previewed)
            return std::nullopt;
        return FaultWindow::column(w.previews.reportPreview().ExportGrid(), 0, 3);
    };

    const std::optional<QStringList> first = run();
    QVERIFY(changed);
    if (listed.isEmpty()) {
        QVERIFY2(!first, qPrintable(first.value_or(QStringList()).join(u',')));
        const QString label = report == QLatin1String("H")
            ? QStringLiteral("fmQM0214_PrintINVDetailList3")
            : QStringLiteral("fmRZT0301_cmdMVP_DOTKList_Click");
        QVERIFY2(folder.errorLog().contains(label), qPrintable(folder.errorLog()));
        QVERIFY(test::shownInvoiceLists().isEmpty());
    } else {
        QVERIFY(first.has_value());
        QCOMPARE(*first, listed);
        // A store left out is named on the status line.
        const QString status = w.window.elaMsg->caption();
        QVERIFY2(status.contains(QStringLiteral("S02")) == !listed.contains(QStringLiteral("S02")),
                 qPrintable(status));
    }
    QCOMPARE(folder.activityLog().contains(QStringLiteral("連接S02資料庫失敗")), loggedUnreachable);
    QVERIFY(w.usable());

    // The database back as it was: the next run lists every store.
    if (lock)
        lock->execute(QStringLiteral("rollback"));
    lock.reset();
    if (!QFile::exists(databasePath(QStringLiteral("S02"))))
        test::writeAll(databasePath(QStringLiteral("S02")), s02Bytes);
    const std::optional<QStringList> again = run();
    QVERIFY(again.has_value());
    QCOMPARE(*again, stores);
    QVERIFY(w.usable());
}

QTEST_MAIN(FaultWindowTest)
#include "FaultWindowTest.moc"
