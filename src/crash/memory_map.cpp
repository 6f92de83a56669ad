/*
 * Parses /proc/self/maps into fixed arrays: regions and one shared pool of path texts. It then
 * translates code addresses into a module file, a link-time offset and a GNU build id. Read splits
 * the input into lines for AddLine, while Find, Readable and ModuleBase scan the regions in order.
 * Describe builds on them so that ELF headers and notes are dereferenced only where the map marks
 * memory readable. Each Read starts over and reuses the path pool, so paths taken from an earlier
 * reading then point at overwritten text.
 */
#include "crash/memory_map.h"

#include <elf.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "crash/signal_safe_writer.h"

namespace crash {
namespace {

// Reads hex digits from text[*at]; leaves *at after them.
uint64_t ParseHex(const char* text, size_t length, size_t* at) {
  // Only lowercase digits are accepted, matching the kernel's output. For "7f3a-7f40", the result
  // is 0x7f3a, with *at left on the '-'.
  uint64_t value = 0;
  while (*at < length) {
    const char ch = text[*at];
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
    ++*at;
  }
  return value;
}

// Skips the rest of a field and the spaces after it. At the end of the text, *at stays at length.
void SkipField(const char* text, size_t length, size_t* at) {
  while (*at < length && text[*at] != ' ') ++*at;
  while (*at < length && text[*at] == ' ') ++*at;
}

bool SamePath(const char* a, const char* b) {
  return strcmp(a, b) == 0;  // strcmp is async-signal-safe in practice: a pure loop in glibc
}

}  // namespace

bool MemoryMap::Read(int fd, SignalSafeWriter* copy) {
  count_ = 0;
  paths_used_ = 0;
  char chunk[4096];
  // Bytes past 1024 in one line are dropped until the next newline, so an overlong path is cut
  // short.
  char line[1024];
  size_t line_length = 0;
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // Reads interrupted by a signal are retried; any other error or end of file stops the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (copy) copy->Text(chunk, static_cast<size_t>(n));
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        AddLine(line, line_length);
        line_length = 0;
      } else if (line_length < sizeof line) {
        line[line_length++] = chunk[i];
      }
    }
  }
  // A final line without a newline is still added.
  if (line_length > 0) AddLine(line, line_length);
  return any;
}

// "start-end perms offset dev inode   path"
void MemoryMap::AddLine(const char* line, size_t length) {
  // Once 4096 regions are stored, later lines are ignored.
  if (count_ == kMaxRegions) return;
  MappedRegion region;
  size_t at = 0;
  region.start = ParseHex(line, length, &at);
  // A line with no '-' after the start address is not a region and is skipped.
  if (at >= length || line[at] != '-') return;
  ++at;
  region.end = ParseHex(line, length, &at);
  while (at < length && line[at] == ' ') ++at;
  region.readable = at < length && line[at] == 'r';
  SkipField(line, length, &at);
  region.file_offset = ParseHex(line, length, &at);
  while (at < length && line[at] == ' ') ++at;
  SkipField(line, length, &at);  // device
  // After the inode, the spaces are skipped as well, so the path begins at its first character.
  // Anonymous memory leaves a length of 0 and keeps path "".
  SkipField(line, length, &at);  // inode, then the spaces before the path
  const size_t path_length = length - at;
  // When the pool is full, the region is still kept, with an empty path.
  if (path_length > 0 && paths_used_ + path_length + 1 <= kPathStorage) {
    char* path = paths_ + paths_used_;
    memcpy(path, line + at, path_length);
    path[path_length] = '\0';
    paths_used_ += path_length + 1;
    region.path = path;
  }
  regions_[count_++] = region;
}

const MappedRegion* MemoryMap::Find(uintptr_t address) const {
  for (size_t i = 0; i < count_; ++i) {
    if (address >= regions_[i].start && address < regions_[i].end) return &regions_[i];
  }
  return nullptr;
}

bool MemoryMap::Readable(uintptr_t address, size_t length) const {
  uintptr_t at = address;
  const uintptr_t end = address + length;
  // An end that wraps past the top of the address space is refused. A length of 0 never enters the
  // loop and counts as readable.
  if (end < address) return false;
  while (at < end) {
    const MappedRegion* region = Find(at);
    if (!region || !region->readable) return false;
    // The scan continues from each region's end, so adjacent readable regions pass; a gap makes
    // Find fail.
    at = region->end;
  }
  return true;
}

// The start of the file's mapping at offset 0: where its ELF header lies.
uintptr_t MemoryMap::ModuleBase(const MappedRegion& region) const {
  uintptr_t base = 0;
  // A result of 0 means no mapping of this file at offset 0 lies at or below the region.
  for (size_t i = 0; i < count_; ++i) {
    const MappedRegion& r = regions_[i];
    if (r.file_offset == 0 && SamePath(r.path, region.path) && r.start <= region.start &&
        (base == 0 || r.start > base)) {
      base = r.start;  // the nearest one below, should the file be mapped twice
    }
  }
  return base;
}

ModuleAddress MemoryMap::Describe(uintptr_t address) const {
  ModuleAddress result;
  const MappedRegion* region = Find(address);
  // Only file paths are described; anonymous memory and kernel regions such as "[stack]" return an
  // empty result.
  if (!region || region->path[0] != '/') return result;
  result.path = region->path;
  // Without a readable ELF header the file offset is the best a reader can get.
  result.offset = address - region->start + region->file_offset;
  const uintptr_t base = ModuleBase(*region);
  if (base == 0 || !Readable(base, sizeof(Elf64_Ehdr))) return result;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
  if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) return result;
  const uintptr_t headers = base + header->e_phoff;
  if (header->e_phentsize != sizeof(Elf64_Phdr) ||
      !Readable(headers, static_cast<size_t>(header->e_phnum) * sizeof(Elf64_Phdr))) {
    return result;
  }
  const auto* segments = reinterpret_cast<const Elf64_Phdr*>(headers);
  // The segment at file offset 0 is mapped at base: that fixes the load bias.
  uintptr_t bias = 0;
  bool have_bias = false;
  for (int i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
      // The bias is the mapping address minus the link address. For a base of 0x7f0000000000 and
      // p_vaddr 0, address 0x7f0000001234 gives offset 0x1234. An executable linked at 0x400000
      // and mapped there gets a bias of 0, so its offsets equal its addresses.
      bias = base - segments[i].p_vaddr;
      have_bias = true;
      break;
    }
  }
  if (!have_bias) return result;
  result.offset = address - bias;
  for (int i = 0; i < header->e_phnum && result.build_id_size == 0; ++i) {
    if (segments[i].p_type != PT_NOTE) continue;
    uintptr_t note = bias + segments[i].p_vaddr;
    const uintptr_t end = note + segments[i].p_memsz;
    if (!Readable(note, segments[i].p_memsz)) continue;
    while (note + sizeof(Elf64_Nhdr) <= end) {
      const auto* n = reinterpret_cast<const Elf64_Nhdr*>(note);
      const uintptr_t name = note + sizeof(Elf64_Nhdr);
      // Name and descriptor are each padded to 4 bytes. With namesz 4 and descsz 20, desc is name
      // + 4 and the next note starts at desc + 20.
      const uintptr_t desc = name + ((n->n_namesz + 3) & ~3u);
      const uintptr_t next = desc + ((n->n_descsz + 3) & ~3u);
      // A note that runs past the segment ends the scan of that segment.
      if (next > end) break;
      if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 &&
          memcmp(reinterpret_cast<const char*>(name), "GNU", 4) == 0 &&
          n->n_descsz <= sizeof result.build_id) {
        memcpy(result.build_id, reinterpret_cast<const void*>(desc), n->n_descsz);
        result.build_id_size = n->n_descsz;
        break;
      }
      note = next;
    }
  }
  return result;
}

}  // namespace crash
