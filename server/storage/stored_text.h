#pragma once
// The one length rule of the texts the service keeps (notice texts and their fields, extract
// requests): at most ProtocolLimits::max_stored_text_bytes, counted in GBK bytes as the client
// counts them. A longer text is refused, never cut.
#include <string_view>

#include "protocol_limits.h"
#include "text/gbk_bytes.h"

namespace freightd {

inline constexpr char kTextTooLongText[] = "内容太长，请删减后再发送";

inline bool FitsStoredText(std::string_view text, const ProtocolLimits& limits) {
  return text.size() <= 4 * limits.max_stored_text_bytes &&
         text::GbkByteLength(text) <= limits.max_stored_text_bytes;
}

}  // namespace freightd
