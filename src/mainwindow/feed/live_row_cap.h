#pragma once
// The cap on live rows of a feed store, as a pure rule on slot indices. Announced slots cost
// nothing until their page arrives, but every live notice is a row; once more than `cap` live
// slots lie past the announced ones, the store keeps only its newest `cap` slots, so the oldest
// rows (the announced ones first) are dropped.
#include <cstdint>

namespace feed {

// The first slot the store keeps once it holds `slot_count` slots, of which those below
// `first_slot` are already gone and the first `announced` came with the count reply. A cap below
// 1 counts as 1.
int32_t FirstKeptSlot(int32_t first_slot, int32_t announced, int32_t slot_count, int32_t cap);

}  // namespace feed
