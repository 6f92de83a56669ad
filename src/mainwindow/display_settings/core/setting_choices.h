#pragma once
// What the settings window's font and size combos offer: the layout's fonts followed by the
// Chinese faces installed on the machine, and the sizes of the layout, each followed by the stored
// value when it is not among them, so that opening and saving the window never silently replaces
// a stored font or size, and the layout's fonts (item 0 is the default) are always on offer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display_settings {

// The layout's names, then the installed ones the layout lacks, then the stored one when it is
// neither empty nor among them.
std::vector<std::string> FontChoices(std::vector<std::string> layout,
                                     const std::vector<std::string>& installed, const std::string& stored);

// The size a combo item stands for: its text as a decimal number above 0.
std::optional<int> SizeOfItem(std::string_view text);

// The layout's size items plus the stored size at the end when it is above 0 and no item stands
// for it.
std::vector<std::string> SizeChoices(std::vector<std::string> items, int stored);

// The first item whose text is the font name; the first item standing for the size; -1 for none.
int IndexOfFont(const std::vector<std::string>& items, const std::string& font);
int IndexOfSize(const std::vector<std::string>& items, int size);

}  // namespace display_settings
