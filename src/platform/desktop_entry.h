#pragma once
// Desktop entries (.desktop files) that start the client from the user's desktop.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

struct DesktopEntry {
  std::string name;                      // the caption under the icon
  std::filesystem::path executable;      // started with no arguments
  std::filesystem::path working_folder;  // the started program's current folder
};

// One argument of an Exec line: in double quotes, with the characters that are special there
// escaped, and "%" doubled so that it is not taken for a field code.
std::string QuoteExecArgument(std::string_view argument);

// The text of the entry file.
std::string FormatDesktopEntry(const DesktopEntry& entry);

// Writes (or overwrites) the entry file in one step, runnable so that desktops trust it.
std::error_code WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry);

}  // namespace platform
