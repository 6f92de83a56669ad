/*
 * Works out the per-user folders from the XDG environment variables, falling back to the home
 * folder, which comes from $HOME or else the password database. Data, configuration and desktop
 * folders come back with a trailing separator. RuntimeFolder passes $XDG_RUNTIME_DIR through as
 * given, or else creates and checks a folder under /tmp. DesktopFolder reads user-dirs.dirs and
 * hands its text to DesktopFolderFromUserDirs.
 */
#include "platform/folders.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr const char* kFolderName = "VOVuzozo";

// An environment variable holding an absolute path; relative values are ignored as the XDG
// base directory rules require.
std::filesystem::path AbsoluteFromEnv(const char* name) {
  const char* value = getenv(name);
  // An empty value also fails the '/' test, so an unset and an empty variable both give an empty
  // path.
  if (value == nullptr || value[0] != '/') return {};
  return std::filesystem::path(value);
}

std::filesystem::path WithTrailingSeparator(std::filesystem::path folder) {
  // Appending an empty component adds the separator: ".../share/VOVuzozo" becomes
  // ".../share/VOVuzozo/", while a path already ending in "/" stays as it is.
  folder /= "";
  return folder;
}

}  // namespace

std::filesystem::path HomeFolder() {
  if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::filesystem::path(entry->pw_dir);
  }
  // With neither $HOME nor a password entry, the root folder stands in as home.
  return std::filesystem::path("/");
}

std::filesystem::path DataFolder() {
  auto base = AbsoluteFromEnv("XDG_DATA_HOME");
  if (base.empty()) base = HomeFolder() / ".local" / "share";
  return WithTrailingSeparator(base / kFolderName);
}

std::filesystem::path ConfigFolder() {
  auto base = AbsoluteFromEnv("XDG_CONFIG_HOME");
  if (base.empty()) base = HomeFolder() / ".config";
  return WithTrailingSeparator(base / kFolderName);
}

std::filesystem::path RuntimeFolder(std::error_code* error) {
  // The variable's folder is returned as given, with no trailing separator and without the
  // ownership checks below.
  if (auto runtime = AbsoluteFromEnv("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
  const uid_t uid = getuid();
  std::filesystem::path folder = "/tmp/vovuzozo-" + std::to_string(uid);
  std::error_code ec;
  // EEXIST is accepted because an earlier start may have made the folder; the lstat checks below
  // then decide whether it may be used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ec.assign(errno, std::generic_category());
  } else {
    // /tmp is shared: only a real folder of ours, closed to others, may hold our locks.
    struct stat info {};
    // lstat does not follow links, so a link planted at this name fails S_ISDIR and is refused.
    if (lstat(folder.c_str(), &info) != 0) {
      ec.assign(errno, std::generic_category());
    } else if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 077) != 0) {
      ec = std::make_error_code(std::errc::permission_denied);
    }
  }
  if (error != nullptr) *error = ec;
  // On failure the path is empty; *error is always written, so it is cleared on success.
  return ec ? std::filesystem::path() : folder;
}

std::filesystem::path ProgramPath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

std::filesystem::path ProgramFolder() {
  auto path = ProgramPath();
  // For "/opt/x/client" this gives "/opt/x/"; an unreadable executable path stays empty.
  return path.empty() ? path : WithTrailingSeparator(path.parent_path());
}

std::filesystem::path DesktopFolderFromUserDirs(const std::string& user_dirs_text,
                                                const std::filesystem::path& home) {
  std::istringstream lines(user_dirs_text);
  std::string line;
  std::filesystem::path found;
  // Every matching line is parsed and a later valid one overwrites found, so the last one wins; a
  // line with an unclosed quote keeps the earlier result.
  while (std::getline(lines, line)) {
    const std::string key = "XDG_DESKTOP_DIR=\"";
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    // Shell-style double-quoted value: a backslash escapes the next character.
    std::string value;
    bool closed = false;
    for (size_t i = start + key.size(); i < line.size(); ++i) {
      // A backslash at the very end of the line is kept literally, because it has no next
      // character; "a\"b" yields a"b.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    const std::string home_prefix = "$HOME";
    // Only "$HOME" alone or followed by "/" is expanded; "$HOMEX" falls to the absolute check
    // below and is dropped.
    if (value.compare(0, home_prefix.size(), home_prefix) == 0 &&
        (value.size() == home_prefix.size() || value[home_prefix.size()] == '/')) {
      // Leading slashes are stripped because home / "/Desk" would give "/Desk" and discard home;
      // "$HOME//Desk" becomes home/Desk.
      std::string rest = value.substr(home_prefix.size());
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      found = rest.empty() ? home : home / rest;
    } else if (!value.empty() && value[0] == '/') {
      // Any other value must be absolute; relative ones are ignored.
      found = value;
    }
  }
  return found;
}

std::filesystem::path DesktopFolder() {
  auto config = AbsoluteFromEnv("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() / ".config";
  std::ifstream file(config / "user-dirs.dirs");
  std::filesystem::path desktop;
  if (file) {
    std::stringstream text;
    text << file.rdbuf();
    desktop = DesktopFolderFromUserDirs(text.str(), HomeFolder());
  }
  // Used when the file is missing or names no usable folder.
  if (desktop.empty()) desktop = HomeFolder() / "Desktop";
  return WithTrailingSeparator(desktop);
}

}  // namespace platform
