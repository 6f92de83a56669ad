// Decoding of outside text: never crashes, and lossy decoding always yields valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/codec.h"
#include "text/gbk_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string utf8 = text::Gb18030ToUtf8Lossy(in);
  if (!text::IsValidUtf8(utf8)) std::abort();
  (void)text::GbkByteLength(in);
  (void)text::ShortenGbk(in, 10);
  return 0;
}
