#pragma once
// The rules of the chosen-items lists (places and keywords) that several windows edit: what
// counts as the same entry, when an entry is added, how typed keywords are cut into entries, and
// how the keyword combo takes a typed text. No toolkit here, so the rules are tested as data.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace list_editing {

// Equal when the texts differ at most in the case of ASCII letters; every other byte (Chinese
// text included) must match exactly.
bool SameEntry(std::string_view a, std::string_view b);

bool ContainsEntry(const std::vector<std::string>& entries, std::string_view text);

enum class AddOutcome {
  kAdded,
  kAlreadyThere,  // an entry that is the same (SameEntry) is there
  kFull,          // the list holds its limit; checked before the duplicate test
  kEmpty,         // an empty text is never an entry
};

// Appends text to entries unless the outcome says otherwise. limit 0: no limit.
AddOutcome AddEntry(std::vector<std::string>& entries, std::string_view text, size_t limit = 0);

// A typed keyword text: every "，" made ",", then cut at "," by the splitting rule.
struct TypedKeywords {
  std::string text;                 // after the replacement: what the keyword history keeps
  std::vector<std::string> pieces;  // the entries to add, in order
};
TypedKeywords ParseTypedKeywords(std::string_view typed);

// The keyword combo's items after a typed text was taken: the text first, then the old items
// without the first one equal to it (byte for byte).
std::vector<std::string> ComboItemsWithTyped(const std::vector<std::string>& items, const std::string& text);

// The chosen places as one text: the names joined by "," with nothing around them.
std::string JoinEntries(const std::vector<std::string>& entries);

}  // namespace list_editing
