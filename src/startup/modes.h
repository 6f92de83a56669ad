#pragma once
// The two modes after the common beginning.
#include <cstdint>
#include <filesystem>

#include "startup/command_line.h"
#include "startup/startup.h"

namespace startup {

// What the common beginning found out.
struct Beginning {
  std::filesystem::path data_folder;     // with trailing separator
  std::filesystem::path program_folder;  // with trailing separator
  uint32_t running_client = 0;           // process id of the running client, 0 when there is none
};

int RunNormalMode(const StartupInputs& inputs, const Beginning& beginning);
int RunUpdateMode(const StartupInputs& inputs, const Beginning& beginning, const CommandLine& line);

}  // namespace startup
