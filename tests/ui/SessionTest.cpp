// A long desktop session: every report run again and again from its button
// in one main window, each preview left with Esc. What the session holds
// open (files, windows, database connections, memory) must not grow with
// the number of runs.

#include "ui/fmRZT0301.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/Schema.h"
#include "output/ExportFiles.h"
#include "reports/ReportCriteria.h"
#include "reports/Reports.h"
#include "shell/GlobalSettings.h"
#include "ui/StatusLine.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/frmVSPBlank.h"

#include "DbTestSupport.h"
#include "MainWindowSupport.h"
#include "SessionSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's allocator interface: the bytes of the blocks in
// use, without those waiting in its quarantine.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define RZT_LIVE_HEAP 1
#endif

using namespace rzt;
using rzt::reports::ReportId;
using rzt::ui::fmRZT0301;
using rzt::ui::frmVSPBlank;

namespace {

// What the process holds at one moment.
struct Footprint
{
    int fds = 0;
    int windows = 0;
    int connections = 0;
    qint64 rssKb = 0;
    qint64 heapKb = -1; // live heap blocks, where the allocator tells
};

Footprint footprint()
{
    // Deleted windows and closed connections go with the posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    Footprint now;
    now.fds = int(QDir(QStringLiteral("/proc/self/fd"))
                      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                      .size());
    now.windows = int(QApplication::topLevelWidgets().size());
    now.connections = int(QSqlDatabase::connectionNames().size());
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
#ifdef RZT_LIVE_HEAP
    now.heapKb = qint64(__sanitizer_get_current_allocated_bytes() / 1024);
#endif
    return now;
}

QString describe(const Footprint &f)
{
    return QStringLiteral("fds %1, windows %2, connections %3, VmRSS %4 kB, live heap %5 kB")
        .arg(f.fds)
        .arg(f.windows)
        .arg(f.connections)
        .arg(f.rssKb)
        .arg(f.heapKb);
}

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manyRunsHoldNothingMoreThanTheFirst();
};

void SessionTest::manyRunsHoldNothingMoreThanTheFirst()
{
    test::ShownMainWindow w({
        "insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
        "('S01', '一店', '01', 1, 'C01')",
        "insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) values "
        "('S01', '2006/03/01 00:00:00', 1000, 1100, 3)",
        "insert into OCHECK (StoreID, OPDate, CheckNo, Discount, CheckAmt, CustTotal, "
        "Remark, VIPNo) values ('S01', '2006/03/05 00:00:00', '1', 10, 90, 1, '員工', "
        "'9081726300000005')",
        "insert into shift (ShiftID, ShiftName) values ('1', '早班')",
        "insert into possum (StoreID, OPDate, ShiftID, SalesNet) values "
        "('S01', '2006/03/01 00:00:00', '1', 600)",
        "insert into cust (CustNo, CustName, Tel1, FmComID) values "
        "('9081726300000010', '周杰', '02-2222-0010', 'S01')",
    });
    test::addStoreDatabases(w.folder);
    test::makeStoreDatabase(
        w.folder, QStringLiteral("C01"),
        {QStringLiteral(
             "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, POSID, InvAmt, Remark, UserID, "
             "DelMark) values ('AB01', '2006/03/01 00:00:00', '2006/03/01 10:00:00', "
             "'2006/03/01 00:00:00', '01', 105, '現金', 'A001', 'N')"),
         QStringLiteral(
             "insert into OrderI (OPDate, RefCheckNo, SeqNo, OrderTime, ItemCode, ItemName, Price, "
             "Remark) values ('2006/03/01 00:00:00', '0001', 1, '09:30:00', '離線核銷', 'MVP票券', "
             "85, 'MVP0001')")});
    fmRZT0301 &window = w.window;
    reports::ReportCriteria &criteria = w.criteria;
    criteria.txtDateB = QStringLiteral("95/03/01");
    criteria.txtDateE = QStringLiteral("95/03/31");
    criteria.txtYear = QStringLiteral("95");
    criteria.fgStore.appendRow(QString());
    criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, QStringLiteral("S01"));

    QList<QPushButton *> buttons;
    for (const reports::ReportButton &place : reports::reportButtons())
        buttons << window.reportButton(place.id);

    // One run of a report: its preview comes up (a modal one, or H's list
    // window of its own) and is left with a real Esc key press.
    const auto run = [&](QPushButton *button) -> QString {
        QString modalClass;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            poll.stop();
            modalClass = QString::fromLatin1(modal->metaObject()->className());
            QWidget *focus = modal->focusWidget();
            QTest::keyClick(focus ? focus : modal, Qt::Key_Escape);
        });
        poll.start();
        button->click();
        poll.stop();
        if (!modalClass.isEmpty())
            return modalClass;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *list = qobject_cast<frmVSPBlank *>(widget);
            if (!list || !list->isVisible())
                continue;
            QPointer<frmVSPBlank> closing = list;
            QTest::keyClick(list, Qt::Key_Escape);
            // A closed list window deletes itself; one still here leaks.
            if (!QTest::qWaitFor([&] { return closing.isNull(); }, 2000))
                return QStringLiteral("a list window left behind");
            return QStringLiteral("list window");
        }
        return QStringLiteral("nothing");
    };

    // Warm-up: every report shows its preview, none an error box; fonts,
    // caches and the connections' first uses settle.
    constexpr int kWarmUpRounds = 3;
    for (int round = 0; round < kWarmUpRounds; ++round) {
        for (QPushButton *button : buttons) {
            const QString shown = run(button);
            const QString expected = button == window.reportButton(ReportId::H)
                ? QStringLiteral("list window")
                : QStringLiteral("rzt::ui::frmPrint");
            QVERIFY2(shown == expected,
                     qPrintable(button->objectName() + QLatin1String(": ") + shown
                                + QLatin1String(" / ") + window.elaMsg->caption()));
            QVERIFY(window.isEnabled());
        }
    }
    const Footprint before = footprint();

    // 17 rounds of ten reports after the 30 of the warm-up: 200 runs, about
    // a minute under the sanitizers.
    constexpr int kRounds = 17;
    for (int round = 0; round < kRounds; ++round) {
        for (QPushButton *button : buttons) {
            const QString shown = run(button);
            QVERIFY2(shown == QLatin1String("list window")
                         || shown.startsWith(QLatin1String("rzt::ui::frmPrint")),
                     qPrintable(button->objectName() + QLatin1String(": ") + shown));
        }
    }
    const Footprint after = footprint();
    qInfo("before %s; after %s", qPrintable(describe(before)), qPrintable(describe(after)));

    QVERIFY2(after.fds <= before.fds, qPrintable(describe(after)));
    QVERIFY2(after.windows <= before.windows, qPrintable(describe(after)));
    QVERIFY2(after.connections <= before.connections, qPrintable(describe(after)));
    // Memory. Under AddressSanitizer freed blocks wait in its quarantine
    // (256 MB by default) before they are reused, so the resident size
    // grows by up to that much without a leak; there the allocator's count
    // of live blocks is what must stay flat (it moved by less than 100 kB
    // over 170 runs here). 4 MB leaves room for Qt's caches to fill up
    // further, while anything kept per run from 30 kB up goes past it. Without the sanitizer the
    // resident size is all there is; the allocator keeps some freed pages,
    // hence 64 MB.
    if (after.heapKb >= 0) {
        QVERIFY2(after.heapKb - before.heapKb <= 4 * 1024, qPrintable(describe(after)));
        QVERIFY2(after.rssKb - before.rssKb <= 256 * 1024 + 64 * 1024, qPrintable(describe(after)));
    } else {
        QVERIFY2(after.rssKb - before.rssKb <= 64 * 1024, qPrintable(describe(after)));
    }
}

QTEST_MAIN(SessionTest)
#include "SessionTest.moc"
