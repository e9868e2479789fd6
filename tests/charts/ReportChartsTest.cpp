#include "reports/ReportCharts.h"

#include <gtest/gtest.h>

namespace rzt::reports {
namespace {

using output::GridRange;
using output::ReportChart;

// The rows (of the export grid) of the stores with lines of their own, and
// those under 其他.
struct Lines
{
    std::vector<int> own;
    std::vector<int> others;
};

Lines linesOf(const ReportChart &chart)
{
    Lines lines;
    for (const output::ChartSeries &series : chart.series) {
        if (series.values.size() == 1 && series.nameCell) {
            EXPECT_EQ(series.nameCell->y(), series.values[0].firstRow);
            lines.own.push_back(series.values[0].firstRow);
        } else {
            EXPECT_EQ(series.name, output::kOtherStoresName);
            for (const GridRange &run : series.values)
                lines.others.push_back(run.firstRow);
        }
    }
    return lines;
}

TEST(ReportChartsTest, AnnualLinesKeepTheLargestStoresAndGatherTheRest)
{
    struct Case
    {
        const char *name;
        std::vector<double> totals;
        std::vector<int> own; // rows, the title row being 2
        std::vector<int> others;
    };
    const Case cases[] = {
        {"one store", {5}, {3}, {}},
        {"ten stores keep ten lines",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {}},
        // Beyond ten, nine lines and 其他: stores 3 and 10 have the
        // smallest totals.
        {"eleven stores",
         {2, 50, 40, 1, 30, 20, 10, 60, 70, 80, 1},
         {3, 4, 5, 7, 8, 9, 10, 11, 12},
         {6, 13}},
        // Of equal totals the first in the table keeps its line.
        {"ties", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {3, 4, 5, 6, 7, 8, 9, 10, 11}, {12, 13, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ReportChart> charts = annualCharts(QStringLiteral("T"), 2, c.totals);
        ASSERT_EQ(charts.size(), 2u);
        const Lines lines = linesOf(charts[0]);
        EXPECT_EQ(lines.own, c.own);
        EXPECT_EQ(lines.others, c.others);
        EXPECT_EQ(lines.own.size() + (lines.others.empty() ? 0 : 1),
                  std::min<size_t>(c.totals.size(), output::kChartSeriesLimit));
        EXPECT_EQ(lines.own.size() + lines.others.size(), c.totals.size());
        EXPECT_EQ(charts[0].categories.firstRow, 2);
        // The year's totals: column 13 of every store row.
        EXPECT_EQ(charts[1].series.at(0).values.at(0).firstColumn, 13);
        EXPECT_EQ(charts[1].series.at(0).values.at(0).size(), static_cast<int>(c.totals.size()));
    }
}

} // namespace
} // namespace rzt::reports
