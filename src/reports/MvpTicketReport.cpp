// The unredeemed MVP ticket report: the tickets every store of the head
// office wrote off while its register was offline, from each store's own
// order items.

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/StoreReader.h"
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
        // The stores' own databases, read side by side and handed over in
        // company-number order. Each store in turn tells the window where
        // the run is, which stops there when its user pressed 取消.
        std::vector<db::StoreReader::Store> storeList;
        for (const auto &[store, company] : stores)
            storeList.push_back({store, company});
        const QString dateB = run.dateB();
        const QString dateE = run.dateE();
        db::StoreReader reader(
            storeList,
            [dateB, dateE](const db::Connection &cnn) {
                return QStringLiteral("Select * From OrderI ") + QStringLiteral(" where opdate >= ")
                    + QuotDate(dateB, cnn) + QStringLiteral("   And opdate <= ")
                    + QuotDate(dateE, cnn) + QStringLiteral("   And ItemCode = '離線核銷' ")
                    + QStringLiteral(" Order By opdate, ordertime  ");
            },
            fields, db::StoreReader::configuredConnections());
        RunProgress progress;
        progress.steps = int(stores.size());
        progress.step = 0;
        const QString &separators = run.document().TableSeparators;
        for (const auto &[store, company] : stores) {
            ++progress.step;
            db::StoreRows read = reader.next(session.ui(), progress);
            // A store whose database cannot be opened is left out; the run
            // names it at its end.
            if (!read.opened) {
                RunJournal::noteStoreLeftOut(store, read.errorText);
                continue;
            }
            for (int item = 0; item < read.rows.rowCount(); ++item) {
                QString line = tableCell(store, separators);
                for (int field = 0; field < read.rows.columnCount(); ++field)
                    line += u'|' + tableCell(read.rows.text(item, field), separators);
                run.addRow(line + u';');
            }
        }
        run.finish();
    });
}

} // namespace rzt::reports
