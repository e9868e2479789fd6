#pragma once

#include <QRgb>

namespace rzt::output {

// The colours of the reports and the grids, given as the suite writes them:
// 0xBBGGRR.
constexpr QRgb rgbOfColour(int colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace rzt::output
