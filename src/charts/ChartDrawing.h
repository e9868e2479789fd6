#pragma once

#include <QRect>

class QFont;
class QPainter;

namespace rzt::output {
struct ChartFigures;
}

namespace rzt::charts {

// Draws chart into rect (twips) of painter with Qt Charts: the title above,
// the legend below, category labels in the report's face. The painter may
// be the preview's, a PDF writer's or a printer's: the chart is drawn as
// vectors and texts, at the size the page gives it. Needs a QApplication
// (Qt Charts draws through graphics widgets).
void paintChart(QPainter &painter, const QRect &rect, const output::ChartFigures &chart,
                const QFont &font);

// Makes paintChart the documents' chart painter (output::setChartPainter).
// Answers false, installing nothing, without a QApplication.
bool installChartPainter();

} // namespace rzt::charts
