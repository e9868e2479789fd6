#pragma once

#include "output/ReportChart.h"

#include <QString>

#include <vector>

namespace rzt::reports {

// The charts of the reports, told in rows and columns of their export
// grids (output::ReportChart).

// Reports B and C: the months of each store as lines, and the year's total
// of each store as columns. titleRow holds the column titles (店別, the
// twelve months, 合計); the store rows follow it, one per entry of
// yearTotals. Beyond kChartSeriesLimit stores the stores with the largest
// year totals keep their lines and the others share the line "其他".
std::vector<output::ReportChart> annualCharts(const QString &title, int titleRow,
                                              const std::vector<double> &yearTotals);

// Report E: one store's sales per day stacked by shift. titleRow holds the
// titles (營業日期, the shift names...); the day lines follow it.
output::ReportChart shiftChart(const QString &store, int titleRow, int days, int shifts);

// Report F: the net of each store as columns, the average per customer as
// a line against a second axis. titleRow holds the five column titles; the
// store lines follow it.
output::ReportChart periodChart(int titleRow, int stores);

} // namespace rzt::reports
