#pragma once
// Telephone numbers in a notice's telephone text, for dialling. A number is a run of at least six
// bytes that are digits or "-" ("0311-87654321 / 13812345678" holds two); a text shorter than
// seven bytes holds none. The assistant dials the digits only.
#include <string>
#include <string_view>
#include <vector>

namespace phone_assistant {

inline constexpr size_t kShortestNumber = 6;

// The numbers in text order, each as written (with its "-").
std::vector<std::string> FindTelephoneNumbers(std::string_view telephone_text);

// The number without its "-" characters, as the assistant is given it.
std::string DialDigits(std::string_view number);

}  // namespace phone_assistant
