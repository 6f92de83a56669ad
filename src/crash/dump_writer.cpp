/*
 * Writes a crash dump as line-oriented text sections to a file descriptor. The sections are a
 * header of crash facts, the registers, a backtrace, a window of stack bytes and a verbatim copy
 * of /proc/self/maps, and each section ends with an "end" line. WriteDump first reads the maps
 * file into the caller's MemoryMap without copying it, so that backtrace addresses and the stack
 * pointer can be resolved against its regions. It then reads the file a second time, which
 * overwrites that map, and copies it into the dump.
 */
#include "crash/dump_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include "crash/memory_map.h"
#include "crash/signal_safe_writer.h"

namespace crash {
namespace {

// Bytes kept below the stack pointer (the x86-64 red zone) and above it.
constexpr uintptr_t kStackBelow = 128;
// With the region far from its edges, sp 0x7ffc1000 gives from 0x7ffc0f80 and to 0x7ffc1800, which
// is 2176 bytes in 136 lines of 16.
constexpr uintptr_t kStackAbove = 2048;

int OpenMaps() {
  return ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
}

// Keeps a free text on one line.
void OneLine(SignalSafeWriter& out, const char* text) {
  // Stops after 1024 characters even when no terminator comes. Line breaks become spaces so that
  // the text cannot spill out of its single header line.
  for (size_t i = 0; text[i] != '\0' && i < 1024; ++i)
    out.Char(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
}

void WriteRegisters(SignalSafeWriter& out, const ucontext_t* context) {
  out.Text("registers\n");
  // Without a context, and on other architectures, the section is just the "registers" and "end"
  // lines, so a reader still finds both.
  if (context) {
#if defined(__x86_64__)
    static constexpr struct {
      int index;
      const char* name;
    } kRegisters[] = {{REG_RAX, "rax"}, {REG_RBX, "rbx"},    {REG_RCX, "rcx"}, {REG_RDX, "rdx"},
                      {REG_RSI, "rsi"}, {REG_RDI, "rdi"},    {REG_RBP, "rbp"}, {REG_RSP, "rsp"},
                      {REG_R8, "r8"},   {REG_R9, "r9"},      {REG_R10, "r10"}, {REG_R11, "r11"},
                      {REG_R12, "r12"}, {REG_R13, "r13"},    {REG_R14, "r14"}, {REG_R15, "r15"},
                      {REG_RIP, "rip"}, {REG_EFL, "eflags"}, {REG_ERR, "err"}, {REG_TRAPNO, "trapno"}};
    for (const auto& r : kRegisters) {
      out.Text(r.name)
          .Char(' ')
          .Hex(static_cast<uint64_t>(context->uc_mcontext.gregs[r.index]), 16)
          .Char('\n');
    }
#elif defined(__aarch64__)
    // General registers x0 to x30, each labelled with its index, followed by sp, pc and pstate.
    for (int i = 0; i < 31; ++i) {
      out.Char('x').Decimal(i).Char(' ').Hex(context->uc_mcontext.regs[i], 16).Char('\n');
    }
    out.Text("sp ").Hex(context->uc_mcontext.sp, 16).Char('\n');
    out.Text("pc ").Hex(context->uc_mcontext.pc, 16).Char('\n');
    out.Text("pstate ").Hex(context->uc_mcontext.pstate, 16).Char('\n');
#endif
  }
  out.Text("end\n");
}

void WriteFrame(SignalSafeWriter& out, const MemoryMap& map, size_t index, const char* kind,
                uintptr_t address) {
  const ModuleAddress where = map.Describe(address);
  out.Decimal(static_cast<int64_t>(index)).Char(' ').Text(kind).Char(' ').Hex(address, 16);
  // An address outside any file mapping that starts with '/' prints only its index, kind and
  // address. Otherwise the line also gets the link-time offset, the build id ('-' when none was
  // found) and the path.
  if (where.path[0] != '\0') {
    out.Text(" +").Hex(where.offset).Text(" buildid ");
    if (where.build_id_size > 0) {
      out.HexBytes(where.build_id, where.build_id_size);
    } else {
      out.Char('-');
    }
    out.Char(' ').Text(where.path);
  }
  out.Char('\n');
}

// The faulting address first ("pc"), then the callers ("ret": return addresses). The frames the
// handler itself added before the signal are left out when the program counter is found in them.
void WriteBacktrace(SignalSafeWriter& out, const MemoryMap& map, const CrashFacts& facts) {
  out.Text("backtrace\n");
  // A pc of 0 (no context or an unknown platform) never matches, so every frame is then written as
  // "ret", starting at index 0.
  const uintptr_t pc = ProgramCounter(facts.context);
  size_t first = 0;
  bool found = false;
  for (size_t i = 0; i < facts.frame_count; ++i) {
    if (pc != 0 && facts.frames[i] == pc) {
      first = i;
      found = true;
      break;
    }
  }
  size_t index = 0;
  // For frames {h1, h2, P, r1} with pc P, the loop finds P at 2, so h1 and h2 are dropped and the
  // output is "0 pc P", then "1 ret r1". If P is absent, it is written first and all four frames
  // follow as "ret".
  if (!found && pc != 0) WriteFrame(out, map, index++, "pc", pc);
  for (size_t i = first; i < facts.frame_count; ++i) {
    WriteFrame(out, map, index++, found && i == first ? "pc" : "ret", facts.frames[i]);
  }
  out.Text("end\n");
}

void WriteStack(SignalSafeWriter& out, const MemoryMap& map, uintptr_t sp) {
  // An sp of 0, or one in an unmapped or unreadable region, yields "stack <sp> 0" with no bytes.
  const MappedRegion* region = sp != 0 ? map.Find(sp) : nullptr;
  if (!region || !region->readable) {
    out.Text("stack ").Hex(sp, 16).Text(" 0\nend\n");
    return;
  }
  // Starts 128 bytes below sp but not before the region's start. The sp < kStackBelow test catches
  // the case where the subtraction wraps around.
  uintptr_t from = sp - kStackBelow < region->start || sp < kStackBelow ? region->start : sp - kStackBelow;
  from &= ~static_cast<uintptr_t>(15);
  // Rounding down to 16 can fall below an unaligned region start, so the start is clamped again.
  if (from < region->start) from = region->start;
  // Ends 2048 bytes above sp, or at the region's end when that comes first.
  uintptr_t to = region->end - sp < kStackAbove ? region->end : sp + kStackAbove;
  // The header gives the first address and the byte count that the following lines cover.
  out.Text("stack ").Hex(from, 16).Char(' ').Decimal(static_cast<int64_t>(to - from)).Char('\n');
  for (uintptr_t line = from; line < to; line += 16) {
    // When the span is not a multiple of 16, the last line holds fewer bytes.
    const size_t count = to - line < 16 ? to - line : 16;
    out.Hex(line, 16).Char(' ').HexBytes(reinterpret_cast<const unsigned char*>(line), count).Char('\n');
  }
  out.Text("end\n");
}

}  // namespace

uintptr_t ProgramCounter(const ucontext_t* context) {
  if (!context) return 0;
#if defined(__x86_64__)
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.pc;
#else
  return 0;
#endif
}

uintptr_t StackPointer(const ucontext_t* context) {
  if (!context) return 0;
#if defined(__x86_64__)
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.sp;
#else
  return 0;
#endif
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "SIG?";
  }
}

bool WriteDump(int fd, const CrashFacts& facts, MemoryMap& map) {
  // This reading only serves to resolve addresses, so nothing is copied to the dump. If the open
  // fails, the map keeps whatever it held before.
  int maps = OpenMaps();
  if (maps >= 0) {
    map.Read(maps, nullptr);
    ::close(maps);
  }
  SignalSafeWriter out(fd);
  out.Text(kDumpMagic).Char('\n');
  out.Text("version ");
  OneLine(out, facts.version);
  out.Char('\n');
  out.Text("pid ").Decimal(facts.pid).Char('\n');
  out.Text("thread ").Decimal(facts.thread).Char('\n');
  out.Text("signal ").Decimal(facts.signal).Char(' ').Text(SignalName(facts.signal)).Char('\n');
  out.Text("code ").Decimal(facts.code).Char('\n');
  out.Text("address ").Hex(facts.fault_address, 16).Char('\n');
  out.Text("reason ");
  OneLine(out, facts.reason);
  out.Char('\n');
  WriteRegisters(out, facts.context);
  WriteBacktrace(out, map, facts);
  WriteStack(out, map, StackPointer(facts.context));
  out.Text("maps\n");
  // The file is opened again because Read consumes it to its end. This second Read resets the map
  // and copies each chunk into the dump as it arrives.
  maps = OpenMaps();
  if (maps >= 0) {
    out.Flush();
    map.Read(maps, &out);  // the same text again, copied as it is read
    ::close(maps);
  }
  out.Text("end\n");
  out.Flush();
  // This is false when any write through the writer failed.
  return out.ok();
}

}  // namespace crash
