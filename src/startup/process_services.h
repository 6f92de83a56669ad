#pragma once
// The process operations the start-up uses on other processes and on its own time.
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace startup {

class ProcessServices {
 public:
  virtual ~ProcessServices() = default;
  // Waits without limit until the process ends. False when no such process could be opened.
  virtual bool WaitForExit(uint32_t process_id) = 0;
  // Ends the process at once. Failures are not reported.
  virtual void Terminate(uint32_t process_id) = 0;
  // Starts a program without arguments. True when it started.
  virtual bool Start(const std::filesystem::path& program) = 0;
  // Lets time pass (the pauses that give an ended client time to let go of its files).
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The operating system's processes and clock.
class SystemProcesses : public ProcessServices {
 public:
  bool WaitForExit(uint32_t process_id) override;
  void Terminate(uint32_t process_id) override;
  bool Start(const std::filesystem::path& program) override;
  void Pause(std::chrono::milliseconds duration) override;
};

}  // namespace startup
