#pragma once

namespace rzt::ui {

// The windows are designed in twips; the screen is taken at 96 dots per
// inch, where 15 twips make one pixel.
inline constexpr int kTwipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

} // namespace rzt::ui
