// The telephone numbers found in any telephone text: each is a run of at least six digits or "-"
// taken from the text in order, and its dial digits are its digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "phone_assistant/number_finder.h"

namespace {

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  for (const std::string& number : phone_assistant::FindTelephoneNumbers(text)) {
    if (number.size() < phone_assistant::kShortestNumber) std::abort();
    for (char c : number) {
      if (!IsNumberByte(c)) std::abort();
    }
    const size_t at = text.find(number, from);
    if (at == std::string_view::npos) std::abort();  // not in the text, or out of order
    from = at + number.size();
    for (char c : phone_assistant::DialDigits(number)) {
      if (c < '0' || c > '9') std::abort();
    }
  }
  return 0;
}
