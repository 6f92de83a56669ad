#pragma once
// The wall clock as the service stamps sessions, notices and reports with it.
#include <cstdint>

namespace freightd {

// Milliseconds since 1970-01-01 UTC.
int64_t WallClockMs();
// Today's local midnight, in milliseconds since 1970-01-01 UTC.
int64_t LocalMidnightMs();

}  // namespace freightd
