// Markup and image strings built from outside text never crash the parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/image_string.h"
#include "ui/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  (void)ui::ParseMarkup(in);
  (void)ui::ParseImageString(in);
  return 0;
}
