#pragma once

#include <QRect>

class QFont;
class QPainter;

namespace rzt::output {

struct ChartFigures;

// Draws a chart of the document into rect of painter (twips, as the page
// renderer paints), its texts in font's face. The document's code knows no
// chart library: the program installs one (src/charts) before any report
// asks for a chart page, and a document cannot place a chart without it.
using ChartPainter
    = void (*)(QPainter &painter, const QRect &rect, const ChartFigures &chart, const QFont &font);

void setChartPainter(ChartPainter painter);
ChartPainter chartPainter();

} // namespace rzt::output
