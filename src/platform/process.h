#pragma once
// Other processes: waiting for one to end, ending one, starting a program.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// A handle on a running process. Through a pidfd where the kernel has them, so that a process id
// reused after the process ended never reaches an unrelated process.
class ProcessHandle {
 public:
  // Opens the process; nullopt when no such process runs (or pid is not positive).
  static std::optional<ProcessHandle> Open(int pid, std::error_code* error = nullptr);

  int pid() const { return pid_; }
  // Waits until the process has ended, without limit when limit is nullopt. True when it ended.
  bool WaitForExit(std::optional<std::chrono::milliseconds> limit = std::nullopt) const;
  // True while the process has not ended (a process that ended but was not yet reaped has ended).
  bool IsRunning() const;
  // Ends the process at once (SIGKILL).
  std::error_code Terminate() const;

  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle();

 private:
  ProcessHandle(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  int pid_ = 0;
  int pidfd_ = -1;  // -1: the kernel has no pidfd; the pid is polled
};

// Starts program with the arguments (not counting the program itself) and this process's
// environment; returns its process id. The child is not waited for.
std::optional<int> StartProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments, std::error_code* error = nullptr);

// Reaps a child of this process once it ends, without blocking the caller and without taking the
// exit status of any other child: for a child nobody waits for, which would stay a zombie while
// this process runs.
void ReapWhenEnded(int pid);

// The process id of this process.
int CurrentProcessId();

}  // namespace platform
