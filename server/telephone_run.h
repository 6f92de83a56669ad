#pragma once
// Telephone-like characters in a notice text. The publish window refuses a text in which such
// characters follow one another too long, so that a telephone goes into the telephone field,
// where the list can hide it.
#include <string_view>

namespace freightd {

// True when the UTF-8 text holds a run of more than six telephone-like characters (digits in
// their many written forms), where up to `gap` other characters in a row may stand inside a run.
bool HasTelephoneRun(std::string_view text, int gap = 0);

}  // namespace freightd
