/*
 * Case-insensitive lookup of a folder entry, folder creation, and whole-file replacement that
 * never leaves the target half-written. ReplaceFile and WriteFileAtomically both go through
 * ReplaceThroughTemporary, which fills a hidden temporary file beside the target, sets its mode,
 * syncs it and renames it over the target. Descriptor closes each descriptor on every way out of a
 * function.
 */
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

namespace platform {
namespace {

std::error_code LastError() {
  // This reads errno as it is at the call, so it must be called before any other system call can
  // change errno.
  return std::error_code(errno, std::generic_category());
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Each byte pair is compared through tolower, and strings of different lengths never match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Closes a descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (which can carry a delayed write error).
  std::error_code Close() {
    int fd = fd_;
    // fd_ is cleared before closing, so the destructor never closes the descriptor a second time.
    fd_ = -1;
    return fd >= 0 && close(fd) != 0 ? LastError() : std::error_code();
  }

 private:
  int fd_;
};

std::error_code WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      // Both an interrupted write and a partial write loop again until every byte has been
      // written.
      if (errno == EINTR) continue;
      return LastError();
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return {};
}

// Creates a temporary file next to target, lets fill write it, gives it mode, flushes it and
// renames it over target. The temporary file is removed on any failure.
std::error_code ReplaceThroughTemporary(const std::filesystem::path& target, mode_t mode,
                                        const std::function<std::error_code(int fd)>& fill) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // The temporary file sits in the target's folder so that rename stays within one filesystem;
  // e.g. "a/b.ini" uses "a/.b.ini.XXXXXX", whose X's mkostemp replaces.
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  Descriptor temporary(mkostemp(pattern.data(), O_CLOEXEC));
  if (temporary.get() < 0) return LastError();
  std::error_code ec = fill(temporary.get());
  // mkostemp creates the file with mode 0600, and the final mode is applied only after the file is
  // filled.
  if (!ec && fchmod(temporary.get(), mode) != 0) ec = LastError();
  // The data reaches the disk before the rename makes the target name point at it.
  if (!ec && fsync(temporary.get()) != 0) ec = LastError();
  if (!ec) ec = temporary.Close();
  if (!ec && rename(pattern.c_str(), target.c_str()) != 0) ec = LastError();
  if (ec) {
    // This is also reached when rename fails, because the temporary file still exists under its
    // own name at that point.
    unlink(pattern.c_str());
    return ec;
  }
  // Make the rename itself durable.
  Descriptor folder_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened or synced does not fail the call, because the file is already
  // in place.
  if (folder_fd.get() >= 0) fsync(folder_fd.get());
  return {};
}

}  // namespace

std::filesystem::path FindChildIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  // An exact match returns without listing the folder.
  if (std::filesystem::exists(folder / std::string(name), ec)) return folder / std::string(name);
  std::vector<std::filesystem::path> matches;
  // A missing or unreadable folder sets ec, so the loop never runs and the result is an empty
  // path.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualsIgnoringAsciiCase(it->path().filename().string(), name)) matches.push_back(it->path());
  }
  if (matches.empty()) return {};
  return *std::min_element(matches.begin(), matches.end());  // the same answer on every call
}

std::error_code CreateFolderPath(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return ec;
  // Any success that left something other than a folder at the path is turned into
  // not_a_directory.
  return std::filesystem::is_directory(folder, ec) ? std::error_code()
                                                   : std::make_error_code(std::errc::not_a_directory);
}

std::error_code ReplaceFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  Descriptor input(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) return LastError();
  struct stat info {};
  if (fstat(input.get(), &info) != 0) return LastError();
  // Folders, devices and pipes are refused with invalid_argument.
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  // Permission bits only: a copy never becomes set-user-id or set-group-id.
  const mode_t mode = info.st_mode & 0777;
  return ReplaceThroughTemporary(target, mode, [&](int output) -> std::error_code {
    char buffer[64 * 1024];
    for (;;) {
      ssize_t got = read(input.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      // A read of 0 bytes marks the end of the source.
      if (got == 0) return {};
      if (auto ec = WriteAll(output, buffer, static_cast<size_t>(got))) return ec;
    }
  });
}

std::error_code WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                                    unsigned mode) {
  return ReplaceThroughTemporary(path, static_cast<mode_t>(mode & 0777), [&](int output) {
    return WriteAll(output, content.data(), content.size());
  });
}

std::error_code RemoveFile(const std::filesystem::path& path) {
  return unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  // An error while checking counts as the path not existing.
  return std::filesystem::exists(path, ec);
}

}  // namespace platform
