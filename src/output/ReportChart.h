#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace rzt {
class Grid;
}

namespace rzt::output {

// A run of cells of the export grid along one row or one column: rows and
// columns count from 0, both ends included.
struct GridRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    static GridRange row(int row, int firstColumn, int lastColumn)
    {
        return {row, firstColumn, row, lastColumn};
    }
    static GridRange column(int column, int firstRow, int lastRow)
    {
        return {firstRow, column, lastRow, column};
    }
    int size() const { return std::max(lastRow - firstRow, lastColumn - firstColumn) + 1; }
    // Cell index of the run (from 0) as (column, row).
    QPoint cell(int index) const
    {
        return firstRow == lastRow ? QPoint(firstColumn + index, firstRow)
                                   : QPoint(firstColumn, firstRow + index);
    }
};

// One series of a chart. Its values are the cells of values[0], or, with
// several runs of the same length, their sums cell by cell (the stores
// gathered under "其他").
struct ChartSeries
{
    QString name;
    // The export grid cell holding the name, when the grid has one.
    std::optional<QPoint> nameCell; // (column, row)
    std::vector<GridRange> values;
    // Drawn as a line against a value axis of its own on the right.
    bool secondaryAxis = false;
};

// What a report asks to be charted, told in cells of its export grid: the
// workbook writer draws it over the cells of the sheet it writes, the
// document's chart page over the figures those cells hold.
struct ReportChart
{
    enum class Kind : quint8 {
        Line, // one line per series over the categories
        Column, // one column per category and series
        StackedColumn, // the series stacked in one column per category
        ColumnAndLine, // columns; a series on the secondary axis as a line
    };

    Kind kind = Kind::Column;
    QString title;
    // The workbook sheet of its own that holds the chart.
    QString sheetName;
    GridRange categories;
    std::vector<ChartSeries> series;
};

// A chart with the figures of its cells, as the document draws it.
struct ChartFigures
{
    struct Series
    {
        QString name;
        std::vector<double> values;
        bool secondaryAxis = false;
    };

    ReportChart::Kind kind = ReportChart::Kind::Column;
    QString title;
    QStringList categories;
    std::vector<Series> series;
};

// The figure a grid text shows: its leading number once the grouping commas
// are taken out ("12,345" is 12345; empty text is 0).
double chartFigure(const QString &text);
// The chart's categories and series read from grid; cells outside the grid
// read as empty.
ChartFigures chartFigures(const ReportChart &chart, const Grid &grid);

// At most this many series in a chart of one series per store: beyond it
// the stores with the largest totals keep theirs, the others share one.
inline constexpr int kChartSeriesLimit = 10;
// The name of the series that gathers the other stores.
inline const QString kOtherStoresName = QStringLiteral("其他");

} // namespace rzt::output
