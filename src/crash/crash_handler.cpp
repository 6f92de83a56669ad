#include "crash/crash_handler.h"

#include <cxxabi.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "crash/dump_writer.h"
#include "crash/last_login.h"
#include "crash/memory_map.h"

extern char** environ;

namespace crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathSize = 4096;
constexpr size_t kMaxFrames = 128;
// Large enough for the handler's own frames and the unwinder's; the dump buffers are static.
constexpr size_t kAlternateStackSize = 128 * 1024;

// Everything the handler needs is prepared here at installation: it allocates nothing.
char g_dump_file[kPathSize];
char g_dump_folder[kPathSize];
char g_login_file[kPathSize];
char g_reporter[kPathSize];
char g_version[64];
char g_reason[1024];
alignas(16) char g_alternate_stack[kAlternateStackSize];
uintptr_t g_frames[kMaxFrames];
MemoryMap g_map;
// The thread that handles the crash; 0 until one does.
std::atomic<pid_t> g_handling_thread{0};
std::atomic<int> g_release_on_crash{-1};
static_assert(std::atomic<int>::is_always_lock_free, "used inside a signal handler");
static_assert(std::atomic<pid_t>::is_always_lock_free, "used inside a signal handler");

bool CopyText(char* to, size_t size, const std::string& from) {
  if (from.size() >= size) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

pid_t ThreadId() {
  return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The dump's folder may not exist yet when the crash comes early in start-up.
int OpenDumpFile() {
  int fd = ::open(g_dump_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT && g_dump_folder[0] != '\0') {
    ::mkdir(g_dump_folder, 0700);
    fd = ::open(g_dump_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  return fd;
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// The account and machine identifier go to the reporter through a file only this user reads,
// never its command line, which every local user can see.
void WriteLoginFile() {
  ::unlink(g_login_file);  // a file left by someone else is not written through
  const int fd = ::open(g_login_file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const char* account = LastLoginAccount();
  const char* machine = LastLoginMachine();
  WriteAll(fd, account, std::strlen(account) + 1);
  WriteAll(fd, machine, std::strlen(machine) + 1);
  ::close(fd);
}

// vfork and execve: the child shares nothing it could lock, and runs no atfork handlers.
void RunReporterAndWait() {
  char reporter_switch[sizeof kReporterSwitch];
  std::memcpy(reporter_switch, kReporterSwitch, sizeof kReporterSwitch);
  char* const argv[] = {g_reporter, reporter_switch, g_dump_file, g_version, nullptr};
  const pid_t child = ::vfork();
  if (child == 0) {
    ::syscall(SYS_close_range, 3u, ~0u, 0u);  // the reporter inherits none of our sockets
    ::execve(g_reporter, argv, environ);
    ::_exit(127);
  }
  if (child < 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void HandleCrash(int signal, const siginfo_t* info, const ucontext_t* context) {
  pid_t expected = 0;
  const pid_t self = ThreadId();
  if (!g_handling_thread.compare_exchange_strong(expected, self)) {
    // The handler failed on this thread: end at once. Another thread's crash waits for the
    // report under way, which ends the process.
    if (expected == self) ::_exit(kCrashExitBase + signal);
    for (;;) ::pause();
  }
  CrashFacts facts;
  facts.signal = signal;
  facts.code = info ? info->si_code : 0;
  // Only a signal the kernel raised for a fault carries an address (si_code > 0).
  facts.fault_address = info && info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  facts.pid = ::getpid();
  facts.thread = self;
  facts.context = context;
  facts.reason = g_reason;
  facts.version = g_version;
  const int count = ::backtrace(reinterpret_cast<void**>(g_frames), static_cast<int>(kMaxFrames));
  facts.frames = g_frames;
  facts.frame_count = count > 0 ? static_cast<size_t>(count) : 0;
  const int fd = OpenDumpFile();
  if (fd >= 0) {
    WriteDump(fd, facts, g_map);
    ::close(fd);
  }
  WriteLoginFile();
  // Closing the last descriptor of the lock's open file lets go of its flock.
  if (const int held = g_release_on_crash.exchange(-1); held >= 0) ::close(held);
  // The reporter deletes the dump once it has reached the host; a dump it could not send stays
  // for the next start.
  RunReporterAndWait();
  ::_exit(kCrashExitBase + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  HandleCrash(signal, info, static_cast<const ucontext_t*>(context));
}

void AppendReason(size_t* used, const char* text) {
  while (*text != '\0' && *used + 1 < sizeof g_reason) g_reason[(*used)++] = *text++;
  g_reason[*used] = '\0';
}

// An uncaught exception: the reason is noted, then abort() takes the signal path. The thrower's
// frames are still on the stack, so the backtrace shows where it was thrown.
[[noreturn]] void OnTerminate() {
  size_t used = 0;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) {
    AppendReason(&used, "terminate called without an exception");
    std::abort();
  }
  AppendReason(&used, "uncaught exception ");
  int status = -1;
  char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  AppendReason(&used, status == 0 && name ? name : type->name());
  std::free(name);
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    AppendReason(&used, ": ");
    AppendReason(&used, e.what());
  } catch (...) {
  }
  std::abort();
}

}  // namespace

void ReleaseOnCrash(int descriptor) {
  g_release_on_crash = descriptor;
}

bool InstallCrashHandler(const CrashHandlerOptions& options) {
  char exe[kPathSize];
  std::string reporter = options.reporter.string();
  if (reporter.empty()) {
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    reporter.assign(exe, static_cast<size_t>(n));
  }
  if (!CopyText(g_dump_file, kPathSize, options.dump_file.string()) ||
      !CopyText(g_dump_folder, kPathSize, options.dump_file.parent_path().string()) ||
      !CopyText(g_login_file, kPathSize, options.dump_file.string() + kLoginFileSuffix) ||
      !CopyText(g_reporter, kPathSize, reporter) || !CopyText(g_version, sizeof g_version, options.version)) {
    return false;
  }
  // The first backtrace() loads the unwinder, which allocates: never inside the handler.
  void* warm[4];
  ::backtrace(warm, 4);

  stack_t stack{};
  stack.ss_sp = g_alternate_stack;
  stack.ss_size = sizeof g_alternate_stack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
  std::set_terminate(OnTerminate);
  return true;
}

}  // namespace crash
