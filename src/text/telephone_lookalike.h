#pragma once
// Telephone-like characters in a notice text. A text in which such characters follow one another
// too long is refused, by the publish window and by the service alike, so that a telephone goes
// into the telephone field, where the list can hide it.
#include <string_view>

namespace text {

// Telephone characters in a row that make a text look like it carries a number.
inline constexpr int kMaxTelephoneRun = 6;

// True for the 123 characters that can spell a digit: ASCII and full-width digits, Chinese
// numerals (plain and financial), Roman numerals and the circled, bracketed and dotted numbers.
bool IsTelephoneCharacter(char32_t code_point);

// True when the UTF-8 text holds more than kMaxTelephoneRun telephone characters in a run; a run
// survives up to `tolerance` other characters in a row inside it (the publish window uses 0).
bool HasTelephoneLookalike(std::string_view utf8, int tolerance = 0);

}  // namespace text
