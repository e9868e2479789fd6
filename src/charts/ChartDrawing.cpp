/*
 * Draws a report chart with Qt Charts straight onto a page painter. paintChart builds a throwaway
 * scene holding one QChart, in units of points. It adds a bottom category axis, a left value axis,
 * and a right one when secondary series have values, then column series before line series. It
 * forces the layout and renders the scene scaled into the twip rectangle. installChartPainter
 * hands paintChart to the output module only when the running application is a QApplication.
 */
#include "charts/ChartDrawing.h"

#include "output/ChartPainter.h"
#include "output/ReportChart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace rzt::charts {

namespace {

// A rect of 2000 by 1000 twips becomes a scene of 100 by 50 points.
constexpr double TwipsPerPoint = 20;
// Sizes in points on paper (the scene's units).
constexpr int TitlePoints = 14;
constexpr int TextPoints = 9;
// More categories than this get upright labels.
constexpr int LevelLabels = 14;

// Only the family is kept from font. The pixel size is set to the point count because one scene
// unit is one point on paper.
QFont sized(const QFont &font, int points, bool bold = false)
{
    QFont sizedFont(font.family());
    sizedFont.setPixelSize(points);
    sizedFont.setBold(bold);
    return sizedFont;
}

// A category axis keeps one of equal names: the others get a number.
QStringList distinct(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        QString unique = name.isEmpty() ? QStringLiteral(" ") : name;
        // For ["A", "A", ""] this gives "A", "A (2)" and " ". An empty name becomes a blank, and a
        // second empty name becomes " (2)".
        for (int n = 2; result.contains(unique); ++n)
            unique = name + QStringLiteral(" (%1)").arg(n);
        result << unique;
    }
    return result;
}

QValueAxis *valueAxis(const QFont &text, const std::vector<double> &values)
{
    auto *axis = new QValueAxis;
    axis->setLabelsFont(text);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // On empty values the iterators are never dereferenced, thanks to the empty checks below.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The range always includes 0: {3, 7} gives 0..7, {-2, 5} gives -2..5, and all zeros give
    // 0..1. applyNiceNumbers then widens it to round ticks.
    const double top = values.empty() ? 1 : std::max(*high, 0.0);
    const double bottom = values.empty() ? 0 : std::min(*low, 0.0);
    axis->setRange(bottom, top > bottom ? top : bottom + 1);
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

void paintChart(QPainter &painter, const QRect &rect, const output::ChartFigures &figures,
                const QFont &font)
{
    using Kind = output::ReportChart::Kind;
    const QSizeF size(rect.width() / TwipsPerPoint, rect.height() / TwipsPerPoint);
    const QFont text = sized(font, TextPoints);

    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    chart->setTitle(figures.title);
    chart->setTitleFont(sized(font, TitlePoints, true));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(text);

    auto *categories = new QBarCategoryAxis;
    categories->append(distinct(figures.categories));
    categories->setLabelsFont(text);
    // With 15 or more categories the labels are turned upright.
    if (figures.categories.size() > LevelLabels)
        categories->setLabelsAngle(-90);
    chart->addAxis(categories, Qt::AlignBottom);

    // Values are gathered per axis only to size that axis's range.
    std::vector<double> primaryValues;
    std::vector<double> secondaryValues;
    for (const auto &series : figures.series) {
        std::vector<double> &into = series.secondaryAxis ? secondaryValues : primaryValues;
        into.insert(into.end(), series.values.begin(), series.values.end());
    }
    if (figures.kind == Kind::StackedColumn) {
        // The axis must reach the highest stack, not the highest part.
        std::vector<double> stacks(static_cast<size_t>(figures.categories.size()), 0.0);
        for (const auto &series : figures.series) {
            for (size_t i = 0; i < std::min(stacks.size(), series.values.size()); ++i)
                stacks[i] += series.values[i];
        }
        primaryValues.insert(primaryValues.end(), stacks.begin(), stacks.end());
    }
    QValueAxis *primary = valueAxis(text, primaryValues);
    chart->addAxis(primary, Qt::AlignLeft);
    QValueAxis *secondary = nullptr;
    if (!secondaryValues.empty()) {
        secondary = valueAxis(text, secondaryValues);
        chart->addAxis(secondary, Qt::AlignRight);
    }

    // Columns first, so that the legend names them first.
    QAbstractBarSeries *bars = nullptr;
    // Any other kind leaves bars null, and every series is then drawn as a line.
    if (figures.kind == Kind::Column || figures.kind == Kind::ColumnAndLine)
        bars = new QBarSeries;
    else if (figures.kind == Kind::StackedColumn)
        bars = new QStackedBarSeries;
    if (bars) {
        for (const auto &series : figures.series) {
            if (series.secondaryAxis)
                continue;
            auto *set = new QBarSet(series.name);
            for (double value : series.values)
                set->append(value);
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(primary);
    }
    // With bars, only secondary-axis series become lines; without bars, all series do. Points sit
    // at x = category index.
    for (const auto &series : figures.series) {
        if (bars && !series.secondaryAxis)
            continue;
        auto *line = new QLineSeries;
        line->setName(series.name);
        for (size_t i = 0; i < series.values.size(); ++i)
            line->append(static_cast<qreal>(i), series.values[i]);
        chart->addSeries(line); // gives the line its colour
        QPen pen = line->pen();
        pen.setWidthF(1.5);
        // Against columns of the theme's first colour.
        if (bars)
            pen.setColor(QColor(0xd9, 0x5f, 0x0e));
        line->setPen(pen);
        line->attachAxis(categories);
        // A secondary series with no values leaves secondary null, so it falls back to the primary
        // axis.
        line->attachAxis(series.secondaryAxis && secondary ? secondary : primary);
    }

    // The chart lays itself out when its layout is activated, which an
    // event loop would do later; the page is painted now.
    chart->layout()->activate();
    // Delivers the layout requests the activation posted, so the chart has its final geometry
    // before rendering.
    QCoreApplication::sendPostedEvents(chart);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the whole point-sized scene onto the twip rectangle of the painter.
    scene.render(&painter, QRectF(rect), QRectF(QPointF(0, 0), size), Qt::IgnoreAspectRatio);
    painter.restore();
}

bool installChartPainter()
{
    // Without a QApplication, Qt Charts cannot draw, so nothing is installed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    output::setChartPainter(&paintChart);
    return true;
}

} // namespace rzt::charts
