/*
 * Keeps the installed chart painter in an atomic; it is null until one is set.
 */
#include "output/ChartPainter.h"

#include <atomic>

namespace rzt::output {

namespace {

std::atomic<ChartPainter> installed {nullptr};

} // namespace

void setChartPainter(ChartPainter painter)
{
    installed = painter;
}

ChartPainter chartPainter()
{
    return installed;
}

} // namespace rzt::output
