#pragma once

namespace rzt::ui {

// The windows are designed in twips; the screen is taken at 96 dots per
// inch, where 15 twips make one pixel.
inline constexpr int kTwipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

// Room the windows keep free for the task bar at the screen's bottom.
inline constexpr int kTaskBarHeight = pixels(375);

} // namespace rzt::ui
