#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr mode_t kOthersBits = 077;

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

// Drops group and other bits of a file system object of this user, without following a link.
std::error_code Tighten(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return LastError();
  if (S_ISLNK(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & kOthersBits) == 0) return {};
  if (chmod(path.c_str(), info.st_mode & 07700) != 0) return LastError();
  return {};
}

}  // namespace

std::error_code CreatePrivateFolder(const std::filesystem::path& named) {
  // "…/VOVuzozo/" names the same folder as "…/VOVuzozo".
  const std::filesystem::path folder = named.has_filename() ? named : named.parent_path();
  std::error_code ec;
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) return ec;
  if (mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return LastError();
  if (!std::filesystem::is_directory(folder, ec)) return std::make_error_code(std::errc::not_a_directory);
  // The umask may have taken owner bits from the new folder, and an old one may be open to all.
  if (chmod(folder.c_str(), kPrivateFolderMode) != 0) return LastError();
  return {};
}

std::error_code TightenFolderContents(const std::filesystem::path& folder) {
  std::error_code first;
  std::error_code ec;
  namespace fs = std::filesystem;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code changed = Tighten(it->path());
    if (changed && !first) first = changed;
  }
  return first ? first : ec;
}

std::error_code PreparePrivateFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd >= 0) {
    // The umask cannot have widened the mode, but it may have narrowed the owner's bits.
    const int changed = fchmod(fd, kPrivateFileMode);
    const std::error_code ec = changed != 0 ? LastError() : std::error_code();
    close(fd);
    return ec;
  }
  if (errno != EEXIST) return LastError();
  return Tighten(file);
}

}  // namespace platform
