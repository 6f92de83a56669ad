// A legacy login file left by an older installation may hold anything.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/legacy_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)store::DecodeLegacyLogin(std::string_view(reinterpret_cast<const char*>(data), size),
                                 ":::5274-19038462");
  return 0;
}
