// The update service's answer is outside input: any body parses or is refused, never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maintenance/update_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)maintenance::ParseUpdateAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
