#include "reports/ReportCharts.h"
#include "reports/Reports.h"
#include "reports/Session.h"

#include "dates/DateForms.h"
#include "db/Dialect.h"
#include "output/ReportPreview.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <cmath>
#include <limits>

namespace rzt::reports {

namespace {

constexpr int kMonths = 12;
constexpr int kTotalColumn = kMonths + 1; // the year total, after the months

const QString kColumnTitles
    = QStringLiteral("店別|一月|二月|三月|四月|五月|六月|七月|八月|九月|十月|十一月|十二月|合計");

// The western year of the year field: the whole part of the number it
// starts with (0 when it starts with none); under the ROC calendar the
// field holds a Minguo year.
int westernYear(const QString &yearText, const DateDisplay &display)
{
    const double typed = std::trunc(leadingNumber(yearText));
    const double year = usesRocYears(display) ? typed + kRocYearOffset : typed;
    if (!(std::abs(year) <= std::numeric_limits<int>::max()))
        throw Failure(FailureCode::InvalidCall, QStringLiteral("年度超出範圍: ") + yearText);
    return static_cast<int>(year);
}

double cellNumber(const Grid &grid, int row, int column)
{
    return leadingNumber(grid.text(row, column));
}

// The totals of the work table: a total row summing each month over the
// store rows, then each row's year total. The sums are made from the cells'
// plain texts before anything is formatted; zero cells are emptied last, so
// that an empty cell means nothing was sold.
void addTotals(Grid &list)
{
    const int firstStore = 1;
    const int totalRow = list.rowCount();
    list.setRowCount(totalRow + 1);
    list.setText(totalRow, 0, QStringLiteral("合計"));

    for (int column = 1; column <= kMonths; ++column) {
        double sum = 0;
        for (int row = firstStore; row < totalRow; ++row)
            sum += cellNumber(list, row, column);
        list.setText(totalRow, column, plainNumber(sum));
    }
    for (int row = firstStore; row <= totalRow; ++row) {
        double sum = 0;
        for (int column = 1; column <= kMonths; ++column)
            sum += cellNumber(list, row, column);
        list.setText(row, kTotalColumn, plainNumber(sum));
    }
    for (int row = firstStore; row <= totalRow; ++row) {
        for (int column = 1; column <= kTotalColumn; ++column) {
            if (cellNumber(list, row, column) == 0)
                list.setText(row, column, QString());
        }
    }
}

// A printed line of the work table: the store column as it is, the numbers
// as whole amounts.
QString printedLine(const Grid &list, int row)
{
    QStringList cells {tableCell(list.text(row, 0), kFrameSeparators)};
    for (int column = 1; column <= kTotalColumn; ++column) {
        const QString cell = list.text(row, column);
        cells << (cell.isEmpty() ? cell
                                 : formatNumber(leadingNumber(cell), QStringLiteral("#,##0")));
    }
    return cells.join(u'|') + u';';
}

} // namespace

RunOutcome printAnnualRevenue(Session &session, ReportCriteria &criteria, AnnualAmount amount)
{
    const bool net = amount == AnnualAmount::Net;

    FrameSettings settings;
    settings.label = net ? QStringLiteral("fmRZT0301_cmdPrintRptB_Click")
                         : QStringLiteral("fmRZT0301_cmdPrintRptC_Click");
    settings.title
        = net ? QStringLiteral("分店年營收彙總表") : QStringLiteral("分店年營收總額彙總表");
    settings.tag = net ? QStringLiteral("(B)") : QStringLiteral("(C)");
    settings.byYear = true;
    settings.exportColumns = kTotalColumn + 1;
    settings.orientation = 1; // landscape
    settings.leftMargin = 200;
    settings.rightMargin = 200;
    settings.headingGap = 200;
    settings.tableFontPoints = 8;
    settings.tableAlignment = 1; // centre
    settings.noStoreMessage = QStringLiteral("請選擇要列印的分店");

    const QString select = net
        ? QStringLiteral("Select month(opdate) as CalcMonth ,  sum(SalesNet) as SumNet "
                         "From Dsales ")
        : QStringLiteral("Select month(opdate) as CalcMonth ,  sum(OrderAmt + Service ) as "
                         "SumNet From Dsales ");
    const QString where = net ? QStringLiteral(" Where year( opdate) = ")
                              : QStringLiteral(" Where Year(opdate) = ");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        // The year comes first; dates and stores are not checked before the
        // work starts, the stores only once the table is filled.
        if (criteria.txtYear.trimmed().isEmpty()) {
            run.stop(QStringLiteral("請輸入要查詢的年度"));
            return;
        }
        const int year = westernYear(criteria.txtYear.trimmed(), session.dates());

        run.enterBusy();

        // The work table is laid out anew; report F takes its width later.
        Grid &list = criteria.fgList;
        list.setRowCount(0);
        list.setFixedRowCount(1);
        list.setColumnTitles(kColumnTitles);

        for (const QString &store : run.storeCodes()) {
            run.atStore(store);
            const int row = list.rowCount();
            list.setRowCount(row + 1);
            list.setText(row, 0, store);

            db::Recordset rs = run.execute(select + where + QString::number(year)
                                           + QStringLiteral("   And StoreID = ") + QuotStr(store)
                                           + QStringLiteral(" Group by month(opdate) "));
            for (; !rs.eof(); rs.moveNext()) {
                const int month = static_cast<int>(fieldNumber(rs, QStringLiteral("CalcMonth")));
                list.setText(row, month, plainNumber(fieldNumber(rs, QStringLiteral("sumNet"))));
            }
        }
        if (list.rowCount() <= 1) {
            run.stop(settings.noStoreMessage);
            return;
        }

        addTotals(list);

        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        run.preparePreview();
        run.writeHeading({QStringLiteral("統計年度：") + criteria.txtYear + u'年'});

        QString format = QStringLiteral("<800");
        for (int column = 1; column <= kTotalColumn; ++column)
            format += QStringLiteral("|>1000");
        format += u';';
        const int titleRow = run.exportRow();
        run.beginTable(format, kColumnTitles + u';', kTitleShade);

        std::vector<double> yearTotals;
        for (int row = 1; row < list.rowCount(); ++row) {
            run.addRow(printedLine(list, row), kTitleShade);
            if (row < list.rowCount() - 1)
                yearTotals.push_back(cellNumber(list, row, kTotalColumn));
            session.ui().processEvents();
        }
        for (output::ReportChart &chart : annualCharts(settings.title, titleRow, yearTotals))
            run.addChart(std::move(chart));

        // Unlike report F, the pointer stays busy while the preview is open.
        run.finishDocument();
        run.showPreview();
        DispElaMsg(session.ui(), QStringLiteral("列印完成!!"));
    });
}

} // namespace rzt::reports
