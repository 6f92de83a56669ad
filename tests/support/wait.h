#pragma once
#include <chrono>
#include <functional>

namespace testsupport {

// Polls the condition until it holds or the deadline passes; true when it held.
// Tests wait on conditions, never for fixed times.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace testsupport
