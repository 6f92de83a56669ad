#pragma once
// The program's command line: one raw text. "-silentupdate <installed executable>" at its very
// start selects update mode; anything else starts the client normally.
#include <string>
#include <string_view>

namespace startup {

enum class Mode { Normal, Update };

struct CommandLine {
  Mode mode = Mode::Normal;
  // Update mode: the installed executable to replace, everything after the switch and one
  // separating space (unquoted; may contain spaces).
  std::string installed_path;
};

CommandLine ParseCommandLine(std::string_view raw);

// The raw command line of a process started with argv: the arguments after the program name,
// joined with single spaces.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace startup
