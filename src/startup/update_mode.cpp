#include <system_error>

#include "platform/files.h"
#include "startup/modes.h"

namespace startup {
namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int RunUpdateMode(const StartupInputs& inputs, const Beginning& beginning, const CommandLine& line) {
  const std::filesystem::path own_file = inputs.folders.program_path;
  const std::filesystem::path installed = line.installed_path;

  if (beginning.running_client != 0 && inputs.processes->WaitForExit(beginning.running_client)) {
    inputs.processes->Pause(std::chrono::milliseconds(1000));
  }

  // An update copy pointed at its own file would otherwise remove the only copy of the client.
  const bool is_own_file = SameFile(own_file, installed);
  if (!installed.empty() && !is_own_file) platform::ReplaceFile(own_file, installed);  // failure not reported

  const auto marker = beginning.data_folder / "restart.lock";
  if (platform::Exists(marker)) {
    platform::RemoveFile(marker);  // first, so that a later update run does not restart again
    if (!installed.empty()) inputs.processes->Start(installed);
  }

  if (!own_file.empty() && !is_own_file) platform::RemoveFile(own_file);
  return kExitOk;
}

}  // namespace startup
