/*
 * Prints a revenue summary per store over the chosen date range. Inside the runReport callback,
 * the dates and stores are checked first, and then the preview, heading and table are laid out in
 * that order. Each selected store gets one Dsales query that sums its net sales, check amounts and
 * customers, and the store's table line adds an average per customer. Running totals feed a
 * closing 合計 line, and a chart placed over the store rows ends the document.
 */
#include "db/Dialect.h"
#include "output/PreviewDocument.h"
#include "reports/ReportCharts.h"
#include "reports/Reports.h"
#include "reports/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"

#include <cmath>

namespace rzt::reports {

namespace {

// Net per customer rounded to hundredths, halves upward; 0 without
// customers. The amount format then rounds it a second time.
double averagePerCustomer(double net, double customers)
{
    // Without customers there is nothing to divide by, so the average is 0 rather than a division
    // by zero.
    if (customers == 0)
        return 0;
    // Net 1234.567 over 10 customers gives floor(12345.67 + 0.5) = 12346, divided by 100 = 123.46.
    return std::floor(net * 100 / customers + 0.5) / 100;
}

} // namespace

RunOutcome printPeriodRevenue(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptF_Click");
    settings.title = QStringLiteral("區間營收彙總表");
    settings.tag = QStringLiteral("(F)");
    // The width the last of reports A, B and C gave the work table.
    settings.exportColumns = criteria.fgList.columnCount();
    settings.orientation = 0;
    settings.leftMargin = 200;
    settings.rightMargin = 200;
    settings.headingGap = 200;
    settings.tableFontPoints = 10;
    settings.noStoreMessage = QStringLiteral("請選擇分店");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        if (!run.checkDateRange() || !run.checkStores())
            return;
        run.enterBusy();
        run.preparePreview();
        run.writeHeading({QStringLiteral("統計日期：") + criteria.txtDateB + QStringLiteral(" - ")
                          + criteria.txtDateE});
        // The export row is read just before beginTable, so periodChart receives the row where the
        // column titles are written and counts the store rows from the row after it.
        const int titleRow = run.exportRow();
        run.beginTable(QStringLiteral("<1200|>1300|>1300|>1000|>900;"),
                       QStringLiteral("店別|結帳金額|營業淨額|客數|客單價;"));

        const QString &amountFormat = session.settings().gAmtFmt;
        const auto line
            = [&](const QString &first, double checkAmount, double net, double customers) {
                  return tableCell(first, kFrameSeparators) + u'|'
                      + formatNumber(checkAmount, amountFormat) + u'|'
                      + formatNumber(net, amountFormat) + u'|' + plainNumber(customers) + u'|'
                      + formatNumber(averagePerCustomer(net, customers), amountFormat) + u';';
              };

        double totalCheckAmount = 0;
        double totalNet = 0;
        double totalCustomers = 0;
        for (const QString &store : run.storeCodes()) {
            run.atStore(store);
            db::Recordset rs = run.execute(
                QStringLiteral("select sum(SalesNet) as SumNet , sum(CheckAmt) as sumCheckAmt ,")
                + QStringLiteral("  sum(custTotal) as SumCust  from Dsales")
                + QStringLiteral(" where storeid = ") + QuotStr(store)
                + QStringLiteral("   and opdate >=") + QuotDate(run.dateB())
                + QStringLiteral("   and opdate <=") + QuotDate(run.dateE()));
            // A store with no result row still gets a line, with every value 0.
            double customers = 0;
            double checkAmount = 0;
            double net = 0;
            if (!rs.eof()) {
                customers = fieldNumber(rs, QStringLiteral("sumCust"));
                checkAmount = fieldNumber(rs, QStringLiteral("sumCheckAmt"));
                net = fieldNumber(rs, QStringLiteral("sumNet"));
            }
            rs.close();
            run.addRow(line(store, checkAmount, net, customers));
            totalCheckAmount += checkAmount;
            totalCustomers += customers;
            totalNet += net;
        }
        // The total's average comes from the summed net and customers, not from the store
        // averages: net 100 for 2 customers plus net 300 for 1 gives 400 / 3 = 133.33, not (50 +
        // 300) / 2.
        run.addRow(line(QStringLiteral("合計"), totalCheckAmount, totalNet, totalCustomers));
        // Only the store rows are charted; passing the store count keeps the 合計 line out of the
        // ranges.
        run.addChart(periodChart(titleRow, static_cast<int>(run.storeCodes().size())));
        run.finish();
    });
}

} // namespace rzt::reports
