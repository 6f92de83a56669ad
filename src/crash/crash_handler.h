#pragma once
// The crash handler, installed first thing in main (before the toolkit, the store or any
// thread). A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) or an uncaught exception
// writes the dump and, beside it, the private login file with the last login's account and
// machine identifier, starts the reporter — this executable again, in its reporter mode — with
// the dump and the version, waits for it and ends the process with a failure status. The reporter
// deletes the dump once sent; one it could not send stays for the next start. The signal path does
// async-signal-safe work only, on an alternate stack, so that a stack overflow is reported too.
#include <filesystem>
#include <string>

namespace crash {

inline constexpr char kDumpFileName[] = "VOVuzozo.dmp";
// The dump's login file is the dump's path and this.
inline constexpr char kLoginFileSuffix[] = ".login";
// argv[1] of the reporter; then the dump path and the version.
inline constexpr char kReporterSwitch[] = "--crash-report";
// A crashed process ends with this plus the signal's number, as a shell reports a signal.
inline constexpr int kCrashExitBase = 128;

struct CrashHandlerOptions {
  std::filesystem::path dump_file;  // created or overwritten; its folder is created if missing
  std::filesystem::path reporter;   // the executable started as reporter; empty: this one
  std::string version;              // the version text sent with the report
};

// Installs the handler for the process (the alternate stack for the calling thread). Later calls
// replace the options. False when a path does not fit the handler's fixed storage.
bool InstallCrashHandler(const CrashHandlerOptions& options);

// A descriptor the crashed process closes before it starts the reporter and waits for it: the
// single-instance lock, so that a new start is not told the client is still running while the
// crash message waits for the user or the report for its host. -1 forgets the one given before.
void ReleaseOnCrash(int descriptor);

}  // namespace crash
