/*
 * Reads a range of a crash dump that lives inside a file, shifted by the dump's offset. It loops
 * until every byte has arrived.
 */
#include "storage/dump_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace freightd {

void ReadDump(const DumpFile& dump, int64_t at, char* into, size_t size) {
  if (at < 0 || at + static_cast<int64_t>(size) > dump.size)
    throw std::out_of_range("read past a dump's end");
  while (size > 0) {
    // pread reads from an absolute position and leaves the descriptor's file offset alone. An
    // interrupted call is retried. End of file or an error throws.
    const ssize_t n = ::pread(dump.fd, into, size, dump.offset + at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw std::runtime_error(std::string("dump file unreadable: ") +
                               (n < 0 ? std::strerror(errno) : "too short"));
    into += n;
    at += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace freightd
