#pragma once
// The bounds of the feed layer: how much of what the service pushes the main window's lists keep.
#include <cstdint>

namespace feed {

// Live notices a list keeps past the announced ones. A flooding service cannot grow a list
// beyond it: older rows make way (see live_row_cap.h), while the counters still count every
// notice the service announced.
constexpr int32_t kMaxLiveRowsPerList = 10'000;

}  // namespace feed
