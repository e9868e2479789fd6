#include "reports/Reports.h"
#include "reports/Session.h"

#include "db/Dialect.h"
#include "shell/UserInterface.h"

namespace rzt::reports {

RunOutcome printDormantQCardMembers(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptQCard_Click");
    settings.title = QStringLiteral("Q卡未消費明細表");
    settings.tag = QString(); // the page footer shows the program id alone
    settings.exportColumns = 6;
    settings.orientation = 0; // portrait; the margins stay as the document has them
    settings.headingGap = 100;
    settings.tableFontPoints = 10;
    settings.tableAlignment = 1; // centre
    settings.noStoreMessage = QStringLiteral("請選擇要查詢的分店");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        if (!run.checkDateRange() || !run.checkStores())
            return;
        const QString stores = run.storeListText();

        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        run.enterBusy();
        run.preparePreview();
        run.writeHeading(run.dateAndStoreHeading());
        run.beginTable(QStringLiteral("<2000|<1500|<1700|<1700|<1500|<1200;"),
                       QStringLiteral("卡號|姓名|電話1|電話2|手機|來源別;"), kTitleShade);

        // The members of the selected stores whose card is on no check of
        // those stores in the range; the database rules the active ones out.
        db::Recordset rs = run.execute(
            QStringLiteral("Select custno , custname , tel1, tel2 , mobile , fmcomid from cust ")
            + QStringLiteral("   where  fmcomid in ( ") + stores + u')'
            + QStringLiteral("     and custno like '90817263%' ")
            + QStringLiteral("  and not ( custno in ( ")
            + QStringLiteral(" Select distinct vipno from ocheck ")
            + QStringLiteral(" where vipno <> ''  ") + QStringLiteral("   and opdate >= ")
            + QuotDate(run.dateB()) + QStringLiteral("   and opdate <= ") + QuotDate(run.dateE())
            + QStringLiteral("   and vipno like '90817263%' ")
            + QStringLiteral("   and storeid in ( ") + stores + u')' + QStringLiteral("  )) ")
            + QStringLiteral(" order by custno "));
        static const QStringList fields {
            QStringLiteral("Custno"), QStringLiteral("custname"), QStringLiteral("tel1"),
            QStringLiteral("tel2"),   QStringLiteral("mobile"),   QStringLiteral("fmcomid"),
        };
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const QString &field : fields)
                cells << tableCell(rs.text(field), kFrameSeparators);
            run.addRow(cells.join(u'|') + u';');
        }

        // The pointer stays busy while the preview is open.
        run.finishDocument();
        DispElaMsg(session.ui(), QStringLiteral("列印完成"));
        run.showPreview();
    });
}

} // namespace rzt::reports
