/*
 * Implements ProcessServices with the platform's process handles and program start, and with a
 * plain thread sleep.
 */
#include "startup/process_services.h"

#include <limits>
#include <thread>

#include "platform/process.h"

namespace startup {
namespace {

std::optional<platform::ProcessHandle> OpenProcess(uint32_t process_id) {
  // Zero and ids above INT_MAX are refused before the narrowing cast, so a large recorded id can
  // never become a negative int process id.
  if (process_id == 0 || process_id > static_cast<uint32_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return platform::ProcessHandle::Open(static_cast<int>(process_id));
}

}  // namespace

bool SystemProcesses::WaitForExit(uint32_t process_id) {
  auto process = OpenProcess(process_id);
  // The process is opened before waiting, so false means it was never opened, not that the wait
  // failed.
  if (!process) return false;
  process->WaitForExit();
  return true;
}

void SystemProcesses::Terminate(uint32_t process_id) {
  if (auto process = OpenProcess(process_id)) process->Terminate();
}

bool SystemProcesses::Start(const std::filesystem::path& program) {
  // The program starts with an empty argument list, and the result is only whether StartProgram
  // returned a value.
  return platform::StartProgram(program, {}).has_value();
}

void SystemProcesses::Pause(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace startup
