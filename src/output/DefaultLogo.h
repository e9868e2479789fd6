#pragma once

#include <QImage>

namespace rzt::output {

// The logo printed on report pages when the settings name no logo file (or
// one that cannot be read): a small bar chart on a rounded tile, 960 × 600
// twips (2/3 × 5/12 inch) at its natural size.
QImage defaultLogo();

} // namespace rzt::output
