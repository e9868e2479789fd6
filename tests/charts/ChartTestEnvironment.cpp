// Qt Charts draws through graphics widgets: one QApplication for the whole
// test program (offscreen), with the chart painter installed.

#include "ApplicationEnvironment.h"
#include "charts/ChartDrawing.h"

#include <QApplication>

namespace {

[[maybe_unused]] testing::Environment *const environment = testing::AddGlobalTestEnvironment(
    new rzt::test::ApplicationEnvironment<QApplication>(rzt::charts::installChartPainter));

} // namespace
