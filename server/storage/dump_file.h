#pragma once
// A crash report's dump that waits in a file rather than in memory: `size` bytes from `offset` of
// an open descriptor. The stores read it in bounded chunks.
#include <cstddef>
#include <cstdint>

namespace freightd {

struct DumpFile {
  int fd = -1;
  int64_t offset = 0;
  int64_t size = 0;
};

// The bytes a store reads or writes at once.
inline constexpr size_t kDumpChunkBytes = 1 << 20;

// Reads `size` bytes at `at` within the dump (not the file) into `into`; throws when the file
// gives fewer.
void ReadDump(const DumpFile& dump, int64_t at, char* into, size_t size);

}  // namespace freightd
