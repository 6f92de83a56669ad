#include "platform/process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {
namespace {

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

void Report(std::error_code* error, std::error_code ec) {
  if (error != nullptr) *error = ec;
}

int PidfdOpen(int pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Without a pidfd: a process exists while signal 0 reaches it and it is not a zombie.
bool PidRunning(int pid) {
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content;
  std::getline(stat, content);
  const size_t close_paren = content.rfind(')');
  if (close_paren == std::string::npos || close_paren + 2 >= content.size()) return true;
  const char state = content[close_paren + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace

std::optional<ProcessHandle> ProcessHandle::Open(int pid, std::error_code* error) {
  Report(error, {});
  if (pid <= 0) {
    Report(error, std::make_error_code(std::errc::invalid_argument));
    return std::nullopt;
  }
  int pidfd = PidfdOpen(pid);
  if (pidfd >= 0) {
    ProcessHandle handle(pid, pidfd);
    if (!handle.IsRunning()) return std::nullopt;
    return handle;
  }
  if (errno != ENOSYS) {
    Report(error, LastError());
    return std::nullopt;
  }
  if (!PidRunning(pid)) {
    Report(error, std::make_error_code(std::errc::no_such_process));
    return std::nullopt;
  }
  return ProcessHandle(pid, -1);
}

bool ProcessHandle::WaitForExit(std::optional<std::chrono::milliseconds> limit) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
  for (;;) {
    if (pidfd_ >= 0) {
      // A pidfd becomes readable when the process ends.
      int timeout = -1;
      if (limit) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(left, 1 << 30)));
      }
      pollfd entry{pidfd_, POLLIN, 0};
      const int rc = poll(&entry, 1, timeout);
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) return !IsRunning();
      if (rc == 0 && limit) return false;
    } else {
      if (!PidRunning(pid_)) return true;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

bool ProcessHandle::IsRunning() const {
  if (pidfd_ < 0) return PidRunning(pid_);
  pollfd entry{pidfd_, POLLIN, 0};
  return poll(&entry, 1, 0) == 0;
}

std::error_code ProcessHandle::Terminate() const {
  if (pidfd_ >= 0) {
    if (syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0) return {};
    if (errno != ENOSYS) return LastError();
  }
  return kill(pid_, SIGKILL) == 0 ? std::error_code() : LastError();
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), pidfd_(std::exchange(other.pidfd_, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) close(pidfd_);
    pid_ = other.pid_;
    pidfd_ = std::exchange(other.pidfd_, -1);
  }
  return *this;
}

ProcessHandle::~ProcessHandle() {
  if (pidfd_ >= 0) close(pidfd_);
}

std::optional<int> StartProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments, std::error_code* error) {
  Report(error, {});
  std::string program_text = program.string();
  std::vector<char*> argv;
  argv.push_back(program_text.data());
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program_text.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Report(error, std::error_code(rc, std::generic_category()));
    return std::nullopt;
  }
  return static_cast<int>(pid);
}

void ReapWhenEnded(int pid) {
  // A detached thread waits for this one pid. A double fork would leave the zombie to the first
  // process of the system, which in a container often reaps nothing; a SIGCHLD handler would take
  // the exit status of children that other code waits for. The thread owns nothing and only
  // blocks in waitpid, so the end of this process never waits for it.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays a zombie until this process ends, as before.
  }
}

int CurrentProcessId() {
  return static_cast<int>(getpid());
}

}  // namespace platform
