#pragma once

namespace rzt {

// Keeps Qt's notices that say nothing to the user of a window-free run off
// standard error: the offscreen platform's lack of window hints and a
// session without a runtime folder. Every other message goes on to the
// handler that was in place.
void quietenPlatformNotices();

} // namespace rzt
