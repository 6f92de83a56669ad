#pragma once
// The process's memory map (/proc/self/maps) read into fixed storage, and what a code address
// means to a developer: the module file, the address as the module's own (link-time) address,
// and the module's build id. Everything here is safe inside a signal handler: open/read/close
// only, no allocation, and memory is read only where the map says it is readable.
#include <cstddef>
#include <cstdint>

namespace crash {

class SignalSafeWriter;

struct MappedRegion {
  uintptr_t start = 0;
  uintptr_t end = 0;
  uint64_t file_offset = 0;
  bool readable = false;
  const char* path = "";  // empty for anonymous memory; "[stack]" and the like for the kernel's
};

struct ModuleAddress {
  const char* path = "";  // the module file; empty when the address lies in no mapped file
  uint64_t offset = 0;    // the address as the module was linked (what addr2line wants)
  unsigned char build_id[64];
  size_t build_id_size = 0;
};

class MemoryMap {
 public:
  static constexpr size_t kMaxRegions = 4096;
  static constexpr size_t kPathStorage = 256 * 1024;

  // Reads the map from fd (an open /proc/self/maps) to its end; each line is also copied to
  // `copy` when given. False when nothing could be read.
  bool Read(int fd, SignalSafeWriter* copy);

  size_t size() const { return count_; }
  const MappedRegion& region(size_t i) const { return regions_[i]; }
  // The region holding the address, or nullptr.
  const MappedRegion* Find(uintptr_t address) const;
  // True when [address, address + length) lies in readable regions.
  bool Readable(uintptr_t address, size_t length) const;
  // The module, link-time offset and build id of a code address.
  ModuleAddress Describe(uintptr_t address) const;

 private:
  void AddLine(const char* line, size_t length);
  uintptr_t ModuleBase(const MappedRegion& region) const;

  MappedRegion regions_[kMaxRegions];
  size_t count_ = 0;
  char paths_[kPathStorage];
  size_t paths_used_ = 0;
};

}  // namespace crash
