/*
 * Hands a number to the desk-phone assistant through the named shared-memory block and semaphore
 * of an AssistantChannel. IsAssistantRunning only checks that the block can be opened. Dial writes
 * the number, cut to fit and zero-terminated, at the start of the block, and only then posts the
 * semaphore once. The assistant is therefore woken after the number is in place.
 */
#include "phone_assistant/dialler.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "phone_assistant/number_finder.h"

namespace phone_assistant {
namespace {

// Reads errno at once, so it must be called straight after the failing call, before close or
// anything else can change it.
std::error_code LastError() {
  return {errno, std::system_category()};
}

}  // namespace

// The block existing is taken as the assistant running; the descriptor is closed again right away.
bool IsAssistantRunning(const AssistantChannel& channel) {
  const int fd = shm_open(channel.shared_memory.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::error_code Dial(const AssistantChannel& channel, std::string_view number) {
  // The number goes through DialDigits before it is written; what reaches the block is that
  // result.
  const std::string digits = DialDigits(number);
  const int fd = shm_open(channel.shared_memory.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return LastError();
  struct stat info {};
  // An empty block yields no_buffer_space because not even the terminator would fit.
  if (fstat(fd, &info) != 0 || info.st_size <= 0) {
    const std::error_code error =
        info.st_size <= 0 ? std::make_error_code(std::errc::no_buffer_space) : LastError();
    close(fd);
    return error;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const std::error_code map_error = address == MAP_FAILED ? LastError() : std::error_code();
  // The descriptor can be closed once the mapping exists; the mapping stays valid until munmap.
  close(fd);
  if (map_error) return map_error;
  // A number longer than the block is cut so that the terminator always fits.
  const size_t length = std::min(digits.size(), size - 1);
  std::memcpy(address, digits.data(), length);
  static_cast<char*>(address)[length] = '\0';
  munmap(address, size);

  // Flags 0 open an existing semaphore only. If it is missing, the number is already written but
  // the assistant is never signalled, and the error is returned.
  sem_t* event = sem_open(channel.dial_event.c_str(), 0);
  if (event == SEM_FAILED) return LastError();
  const std::error_code post_error = sem_post(event) != 0 ? LastError() : std::error_code();
  sem_close(event);
  return post_error;
}

}  // namespace phone_assistant
