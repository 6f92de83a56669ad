#pragma once
// The notice text as the publish window checks and sends it: its length in characters (not bytes:
// a Chinese character counts as one, like a digit), the telephone-lookalike rule, and the content
// that goes out (spaces and line breaks removed).
#include <cstddef>
#include <string>
#include <string_view>

namespace publish {

// The longest notice, in characters.
inline constexpr size_t kMaxNoticeCharacters = 150;
// Telephone characters in a row that make a text look like it carries a number.
inline constexpr int kMaxTelephoneRun = 6;

// Characters of a UTF-8 text (a malformed byte counts as one character).
size_t CharacterCount(std::string_view utf8);

// True for the 123 characters that can spell a digit: ASCII and full-width digits, Chinese
// numerals (plain and financial), Roman numerals and the circled, bracketed and dotted numbers.
bool IsTelephoneCharacter(char32_t code_point);

// True when the text holds more than kMaxTelephoneRun telephone characters in a run; a run
// survives up to `tolerance` other characters inside it (the publish window uses 0).
bool HasTelephoneLookalike(std::string_view utf8, int tolerance = 0);

// The text as published: every space and every line break removed.
std::string PublishedContent(std::string_view utf8);

}  // namespace publish
