#include "reports/Reports.h"
#include "reports/Session.h"

#include "db/Dialect.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"
#include "shell/Text.h"
#include "shell/UserInterface.h"

namespace rzt::reports {

RunOutcome printDiscountStatistics(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptG_Click");
    settings.title = QStringLiteral("折扣統計表");
    settings.tag = QStringLiteral("(G)");
    settings.exportColumns = 10;
    settings.orientation = 0; // portrait; the margins stay as the document has them
    settings.headingGap = 100;
    settings.tableFontPoints = 10;
    settings.tableAlignment = 1; // centre
    settings.noStoreMessage = QStringLiteral("請選擇要查詢的分店");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        if (!run.checkDateRange() || !run.checkStores())
            return;
        const QString stores = run.storeListText();
        const QString range = QStringLiteral("   and opdate >= ") + QuotDate(run.dateB())
            + QStringLiteral("   and opdate <= ") + QuotDate(run.dateE());
        const QString inStores = QStringLiteral("   and storeid in ( ") + stores + u')';

        // The reasons are all read before the groups' statements run, so no
        // result is left open on the connection meanwhile. Their order is
        // the database's. A reason is its text without the blanks around
        // it, and a missing one is the empty text: " X ", "X" and "X  "
        // are one reason, NULL, "" and "  " another, each listed once.
        QStringList reasons;
        db::Recordset rs = run.execute(QStringLiteral(" Select distinct remark from ocheck ")
                                       + QStringLiteral(" where discount > 0 ") + range + inStores);
        for (; !rs.eof(); rs.moveNext()) {
            const QString reason = trimSpaces(rs.text(QStringLiteral("Remark"))).toString();
            if (!reasons.contains(reason))
                reasons << reason;
        }
        rs.close();

        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        run.enterBusy();
        run.preparePreview();
        run.writeHeading(run.dateAndStoreHeading());
        run.beginTable(QStringLiteral("<1500|>1200|>1200|>900|>1200|<2000;"),
                       QStringLiteral("門市|折扣總金額|收款總金額|總客數|折扣總筆數|折扣原因;"),
                       kTitleShade);

        const QString &amountFormat = session.settings().gAmtFmt;
        auto amount = [&](double value) { return formatNumber(value, amountFormat) + u'|'; };

        for (const QString &reason : reasons) {
            double discountSum = 0;
            double collectedSum = 0;
            double customerSum = 0;
            double checkSum = 0;

            // The checks whose reason, trimmed as above, is this one: every
            // discounted check falls into exactly one group.
            db::Recordset group
                = run.execute(QStringLiteral("select storeid , sum(Discount) as sumDiscount , ")
                              + QStringLiteral(" sum(CheckAmt) as sumCheckAmt , ")
                              + QStringLiteral(" sum(CustTotal) as sumCust , ")
                              + QStringLiteral(" count(*) as CountRec from ocheck ")
                              + QStringLiteral(" where discount > 0 ") + range
                              + QStringLiteral("   and coalesce(ltrim(rtrim(remark)), '') = ")
                              + QuotStr(reason) + inStores + QStringLiteral(" group by storeid ")
                              + QStringLiteral(" order by storeid "));
            for (; !group.eof(); group.moveNext()) {
                const QString store = group.text(QStringLiteral("StoreID"));
                const double collected = fieldNumber(group, QStringLiteral("sumCheckAmt"));
                const double customers = fieldNumber(group, QStringLiteral("sumCust"));
                const double discount = fieldNumber(group, QStringLiteral("sumDiscount"));
                const double checks = fieldNumber(group, QStringLiteral("CountRec"));
                run.addRow(tableCell(store, kFrameSeparators) + u'|' + amount(discount)
                           + amount(collected) + amount(customers) + amount(checks)
                           + tableCell(reason, kFrameSeparators) + u';');
                discountSum += discount;
                collectedSum += collected;
                customerSum += customers;
                checkSum += checks;
            }
            run.addRow(QStringLiteral("小計|") + amount(discountSum) + amount(collectedSum)
                       + amount(customerSum) + amount(checkSum) + u';');
        }

        // The pointer stays busy while the preview is open.
        run.finishDocument();
        DispElaMsg(session.ui(), QStringLiteral("列印完成"));
        run.showPreview();
    });
}

} // namespace rzt::reports
