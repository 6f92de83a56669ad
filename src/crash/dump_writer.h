#pragma once
// Writes the crash dump, a line-oriented text format documented in README.md beside this file.
// Safe inside a signal handler: fixed storage, write(2) and reads of /proc/self/maps only.
#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryMap;

inline constexpr char kDumpMagic[] = "VOVUZOZO-CRASH-DUMP 1";

struct CrashFacts {
  int signal = 0;
  int code = 0;                 // si_code
  uintptr_t fault_address = 0;  // si_addr
  pid_t pid = 0;
  pid_t thread = 0;
  const ucontext_t* context = nullptr;  // the failing thread's registers, when known
  const char* reason = "";              // for example what an uncaught exception said
  const char* version = "";
  const uintptr_t* frames = nullptr;  // return addresses as unwound in the handler
  size_t frame_count = 0;
};

// The program counter and stack pointer of a signal context (0 where the platform is not known).
uintptr_t ProgramCounter(const ucontext_t* context);
uintptr_t StackPointer(const ucontext_t* context);

// "SIGSEGV" and the like; "SIG?" for others.
const char* SignalName(int signal);

// Writes the whole dump to fd. `map` is scratch storage (it is large: keep it static); the map
// section is read afresh from /proc/self/maps. False when a write failed.
bool WriteDump(int fd, const CrashFacts& facts, MemoryMap& map);

}  // namespace crash
