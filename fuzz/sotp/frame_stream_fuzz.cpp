// The receive loop's frame reassembly fed with raw stream bytes in uneven pieces.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sotp/frame.h"
#include "sotp/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sotp::FrameReader reader("k3pxw7ra9,mqtzhe");
  size_t at = 0;
  // The first byte picks a first piece of 1 to 13 bytes, and each later piece follows step*3%17+1,
  // so 5 gives 16, then 15.
  size_t step = size > 0 ? (data[0] % 13) + 1 : 1;
  while (at < size) {
    const size_t n = std::min(step, size - at);
    reader.Feed(data + at, n);
    at += n;
    step = step * 3 % 17 + 1;
    std::string plain;
    // All ready results are drained after each piece, and asking for more while wanting zero bytes
    // aborts.
    for (;;) {
      const auto s = reader.Next(&plain);
      if (s == sotp::FrameReader::Status::kMessage) {
        sotp::CPPSotp2 m;
        (void)m.Parse(plain.data(), plain.size());
        continue;
      }
      if (s == sotp::FrameReader::Status::kDropped) continue;
      if (s == sotp::FrameReader::Status::kNeedMore && reader.Wanted() == 0) std::abort();
      break;
    }
  }
  return 0;
}
