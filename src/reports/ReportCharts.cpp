/*
 * Builds chart descriptions that point at cells of a report's export grid, without reading any
 * data themselves. Each function receives the row holding the column titles and takes the data
 * rows to be the rows directly after it. annualCharts returns a line chart of months and a column
 * chart of year totals. shiftChart stacks each shift's column per day. periodChart pairs net-sales
 * columns with an average-per-customer line.
 */
#include "reports/ReportCharts.h"

#include <algorithm>
#include <numeric>

namespace rzt::reports {

using output::ChartSeries;
using output::GridRange;
using output::ReportChart;

namespace {

constexpr int kMonths = 12;

} // namespace

std::vector<ReportChart> annualCharts(const QString &title, int titleRow,
                                      const std::vector<double> &yearTotals)
{
    const int stores = static_cast<int>(yearTotals.size());
    // With no stores there are no rows to point at, so no charts are made.
    if (stores == 0)
        return {};
    const int firstRow = titleRow + 1;

    // The stores that keep a line of their own, in the table's order.
    std::vector<int> kept(static_cast<size_t>(stores));
    std::iota(kept.begin(), kept.end(), 0);
    // Past the limit, stores are ranked by year total (stable, so ties keep table order), and the
    // top limit−1 are kept so that they plus the "others" series fill the limit. The kept list is
    // then re-sorted into table order, which the binary_search below needs. With limit L and L+5
    // stores, L−1 get lines and six share one.
    if (stores > output::kChartSeriesLimit) {
        std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
            return yearTotals[static_cast<size_t>(a)] > yearTotals[static_cast<size_t>(b)];
        });
        kept.resize(output::kChartSeriesLimit - 1);
        std::sort(kept.begin(), kept.end());
    }

    ReportChart months;
    months.kind = ReportChart::Kind::Line;
    months.title = title + QStringLiteral(" 各月營收");
    months.sheetName = QStringLiteral("各月營收圖");
    // The month titles sit in columns 1 through 12 of the title row; column 0 holds 店別.
    months.categories = GridRange::row(titleRow, 1, kMonths);
    for (int store : kept) {
        const int row = firstRow + store;
        ChartSeries series;
        series.nameCell = QPoint(0, row);
        series.values = {GridRange::row(row, 1, kMonths)};
        months.series.push_back(std::move(series));
    }
    if (static_cast<int>(kept.size()) < stores) {
        ChartSeries others;
        others.name = output::kOtherStoresName;
        for (int store = 0; store < stores; ++store) {
            if (!std::binary_search(kept.begin(), kept.end(), store))
                others.values.push_back(GridRange::row(firstRow + store, 1, kMonths));
        }
        months.series.push_back(std::move(others));
    }

    ReportChart year;
    year.kind = ReportChart::Kind::Column;
    year.title = title + QStringLiteral(" 各店全年合計");
    year.sheetName = QStringLiteral("全年合計圖");
    // The store names in column 0 are the categories, and the year total is read from column 13,
    // just after the twelve months.
    year.categories = GridRange::column(0, firstRow, firstRow + stores - 1);
    ChartSeries total;
    total.name = QStringLiteral("合計");
    total.nameCell = QPoint(kMonths + 1, titleRow);
    total.values = {GridRange::column(kMonths + 1, firstRow, firstRow + stores - 1)};
    year.series.push_back(std::move(total));

    return {std::move(months), std::move(year)};
}

ReportChart shiftChart(const QString &store, int titleRow, int days, int shifts)
{
    ReportChart chart;
    chart.kind = ReportChart::Kind::StackedColumn;
    chart.title = store + QStringLiteral(" 每日各班別營業額");
    chart.sheetName = QStringLiteral("班別圖 ") + store;
    const int firstDay = titleRow + 1;
    // std::max keeps the range at least one row long even when there are no days (or, below, no
    // stores).
    const int lastDay = titleRow + std::max(days, 1);
    chart.categories = GridRange::column(0, firstDay, lastDay);
    for (int shift = 1; shift <= shifts; ++shift) {
        ChartSeries series;
        series.nameCell = QPoint(shift, titleRow);
        series.values = {GridRange::column(shift, firstDay, lastDay)};
        chart.series.push_back(std::move(series));
    }
    return chart;
}

ReportChart periodChart(int titleRow, int stores)
{
    ReportChart chart;
    chart.kind = ReportChart::Kind::ColumnAndLine;
    chart.title = QStringLiteral("各店營業淨額與客單價");
    chart.sheetName = QStringLiteral("營業淨額圖");
    const int first = titleRow + 1;
    const int last = titleRow + std::max(stores, 1);
    chart.categories = GridRange::column(0, first, last);
    ChartSeries net;
    net.name = QStringLiteral("營業淨額");
    // Columns 2 and 4 are report F's 營業淨額 and 客單價. The average goes on a second axis because its
    // scale differs from the net.
    net.nameCell = QPoint(2, titleRow);
    net.values = {GridRange::column(2, first, last)};
    ChartSeries average;
    average.name = QStringLiteral("客單價");
    average.nameCell = QPoint(4, titleRow);
    average.values = {GridRange::column(4, first, last)};
    average.secondaryAxis = true;
    chart.series = {std::move(net), std::move(average)};
    return chart;
}

} // namespace rzt::reports
