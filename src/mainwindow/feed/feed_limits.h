#pragma once
// The bounds of the feed layer: how much of what the service pushes the main window's lists keep.
#include <cstddef>
#include <cstdint>

namespace feed {

// Live notices a list keeps past the announced ones. A flooding service cannot grow a list
// beyond it: older rows make way (see live_row_cap.h), while the counters still count every
// notice the service announced.
constexpr int32_t kMaxLiveRowsPerList = 10'000;

// Posts of one code other than the feed's (session events, refusals) that wait for the main
// window; a service that provokes more while the window is busy loses the newest (post_queue.h).
constexpr std::size_t kMaxWaitingPostsPerCode = 64;

// Waiting posts the main window handles in one turn of its event loop before it lets input and
// painting in.
constexpr int kPostsPerWindowTurn = 500;

}  // namespace feed
