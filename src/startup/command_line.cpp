/*
 * Turns the raw command line into a mode and an installed path, and rebuilds that raw text from
 * argv.
 */
#include "startup/command_line.h"

namespace startup {
namespace {
constexpr std::string_view kUpdateSwitch = "-silentupdate";
// The path starts after the switch and its separating space.
constexpr size_t kPathStart = kUpdateSwitch.size() + 1;
}  // namespace

CommandLine ParseCommandLine(std::string_view raw) {
  CommandLine line;
  // This is a prefix match: "-silentupdatex" also selects update mode, while empty or shorter text
  // stays in normal mode.
  if (raw.substr(0, kUpdateSwitch.size()) != kUpdateSwitch) return line;
  line.mode = Mode::Update;
  // "-silentupdate /opt/c" gives "/opt/c"; the switch alone, or followed only by the space, leaves
  // the path empty.
  if (raw.size() > kPathStart) line.installed_path = std::string(raw.substr(kPathStart));
  return line;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  return raw;
}

}  // namespace startup
