#include "phone_assistant/number_finder.h"

#include <algorithm>

namespace phone_assistant {
namespace {

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::vector<std::string> FindTelephoneNumbers(std::string_view text) {
  std::vector<std::string> numbers;
  // A text of fewer than seven bytes is never searched (the rule the service's clients share).
  if (text.size() < kShortestNumber + 1) return numbers;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsNumberByte(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
    if (end - i >= kShortestNumber) numbers.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return numbers;
}

std::string DialDigits(std::string_view number) {
  std::string digits(number);
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  return digits;
}

}  // namespace phone_assistant
