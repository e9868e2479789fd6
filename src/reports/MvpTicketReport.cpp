// The unredeemed MVP ticket report: the tickets every store of the head
// office wrote off while its register was offline, from each store's own
// order items.

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/StoreConnection.h"
#include "output/PreviewDocument.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/RunJournal.h"
#include "shell/UserInterface.h"

#include <utility>
#include <vector>

namespace rzt::reports {

RunOutcome printMvpTickets(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdMVP_DOTKList_Click");
    settings.title = QStringLiteral("MVP未核銷票券報表");
    settings.tag = QStringLiteral("(MVP)");
    settings.exportColumns = 10;
    settings.orientation = 0;
    settings.leftMargin = 700;
    settings.rightMargin = 700;
    settings.headingGap = 0;
    settings.tableFontPoints = 10; // the alignment stays left

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        // The store list of the window is not used: there is no store check.
        if (!run.checkDateRange())
            return;
        run.enterBusy();

        // Every store of the head office. Read whole before the first store
        // database is opened, so that no result stays open meanwhile.
        std::vector<std::pair<QString, QString>> stores; // store code, company number
        db::Recordset rs
            = run.execute(QStringLiteral("SELECT compno , storeid ")
                          + QStringLiteral(" From Store ") + QStringLiteral("   ORDER BY compno "));
        for (; !rs.eof(); rs.moveNext())
            stores.emplace_back(rs.text(QStringLiteral("StoreID")),
                                rs.text(QStringLiteral("compno")));
        rs.close();

        run.preparePreview();
        run.writeHeading({QStringLiteral("統計日期：") + criteria.txtDateB + QStringLiteral(" - ")
                          + criteria.txtDateE});
        run.beginTable(QStringLiteral("<1200|<1200|^1000|<1500|<1800|^1200|>1200;"),
                       QStringLiteral("店代號|日期|時間|帳單號|票號|ItemCode|成本價;"));

        static const QStringList fields {
            QStringLiteral("OPDate"), QStringLiteral("OrderTime"), QStringLiteral("refCheckNo"),
            QStringLiteral("Remark"), QStringLiteral("ItemCode"),  QStringLiteral("Price"),
        };
        GlobalSettings &g = session.settings();
        // Each store in turn tells the window where the run is, which stops
        // there when its user pressed 取消.
        RunProgress progress;
        progress.steps = int(stores.size());
        progress.step = 0;
        for (const auto &[store, company] : stores) {
            QString reason;
            progress.store = store;
            ++progress.step;
            progress.connecting = true;
            keepGoing(session.ui(), progress);
            // A store whose database cannot be opened is left out; the run
            // names it at its end.
            if (!ConnetStoreDB(store, reason, company)) {
                RunJournal::noteStoreLeftOut(store, reason);
                continue;
            }
            progress.connecting = false;
            keepGoing(session.ui(), progress);
            db::Connection &cnn = *g.gStoreCnn;
            g.gSQL = QStringLiteral("Select * From OrderI ") + QStringLiteral(" where opdate >= ")
                + QuotDate(run.dateB(), cnn) + QStringLiteral("   And opdate <= ")
                + QuotDate(run.dateE(), cnn) + QStringLiteral("   And ItemCode = '離線核銷' ")
                + QStringLiteral(" Order By opdate, ordertime  ");
            db::Recordset items = cnn.execute(g.gSQL);
            const QString &separators = run.document().TableSeparators;
            for (; !items.eof(); items.moveNext()) {
                QString line = tableCell(store, separators);
                for (const QString &field : fields)
                    line += u'|' + tableCell(items.text(field), separators);
                run.addRow(line + u';');
            }
            items.close();
        }
        run.finish();
    });
}

} // namespace rzt::reports
