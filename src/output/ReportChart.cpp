/*
 * Turns a chart told in export grid cells into the figures the document draws: it reads category
 * texts and, for each series, sums its runs cell by cell into one value per category.
 */
#include "output/ReportChart.h"

#include "shell/Grid.h"
#include "shell/Numbers.h"

namespace rzt::output {

namespace {

QString cellText(const Grid &grid, QPoint cell)
{
    // A cell outside the grid reads as empty text, which chartFigure turns into 0.
    if (cell.y() < 0 || cell.y() >= grid.rowCount() || cell.x() < 0
        || cell.x() >= grid.columnCount())
        return {};
    return grid.text(cell.y(), cell.x());
}

} // namespace

double chartFigure(const QString &text)
{
    QString plain = text.trimmed();
    // The grouping commas go before parsing, so "12,345" reads as 12345 and not as 12.
    plain.remove(u',');
    return leadingNumber(plain);
}

ChartFigures chartFigures(const ReportChart &chart, const Grid &grid)
{
    ChartFigures figures;
    figures.kind = chart.kind;
    figures.title = chart.title;
    const int count = chart.categories.size();
    for (int i = 0; i < count; ++i)
        figures.categories << cellText(grid, chart.categories.cell(i)).trimmed();
    for (const ChartSeries &series : chart.series) {
        ChartFigures::Series values;
        // A name cell that is empty or outside the grid falls back to the series' own name.
        values.name = series.nameCell ? cellText(grid, *series.nameCell).trimmed() : series.name;
        if (values.name.isEmpty())
            values.name = series.name;
        values.secondaryAxis = series.secondaryAxis;
        // Values start at 0 and runs add into them; a run shorter than the categories leaves the
        // rest at 0, and a longer one is cut at the category count.
        values.values.assign(static_cast<size_t>(count), 0.0);
        for (const GridRange &run : series.values) {
            for (int i = 0; i < std::min(count, run.size()); ++i)
                values.values[static_cast<size_t>(i)] += chartFigure(cellText(grid, run.cell(i)));
        }
        figures.series.push_back(std::move(values));
    }
    return figures;
}

} // namespace rzt::output
