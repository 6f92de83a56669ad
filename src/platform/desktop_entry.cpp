/*
 * Builds and writes a .desktop file that starts one program, without arguments, from a given
 * folder.
 */
#include "platform/desktop_entry.h"

#include "platform/files.h"
#include "platform/key_file.h"

namespace platform {

std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // e.g. a"b%c becomes "a\"b%%c".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string FormatDesktopEntry(const DesktopEntry& entry) {
  std::string working_folder = entry.working_folder.string();
  while (working_folder.size() > 1 && working_folder.back() == '/') working_folder.pop_back();
  return FormatKeyFile({{"Desktop Entry",
                         {{"Type", "Application"},
                          {"Version", "1.0"},
                          {"Name", entry.name},
                          {"Exec", QuoteExecArgument(entry.executable.string())},
                          {"Path", working_folder},
                          {"Terminal", "false"}}}});
}

std::error_code WriteDesktopEntry(const std::filesystem::path& file, const DesktopEntry& entry) {
  // Mode 0755 makes the file executable by everyone and writable only by its owner.
  return WriteFileAtomically(file, FormatDesktopEntry(entry), 0755);
}

}  // namespace platform
