/*
 * Finds files inside skin folders and copies an installed skin into a data folder. A name is first
 * checked to stay inside its folder, then matched exactly or, failing that, against the folder's
 * direct entries while ignoring ASCII case. The current skin folder is process-wide state guarded
 * by a mutex, and SkinFile reads it on each lookup. InstallSkin copies only files that are newer
 * than their targets, writing each one to a temporary file and then renaming it.
 */
#include "ui/skin_folder.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

namespace ui {
namespace fs = std::filesystem;
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::mutex g_mutex;
fs::path g_skin_folder;

}  // namespace

// Rejects empty names, an embedded NUL, absolute or rooted paths, and any ".." component. So
// "img/a.png" passes, but "../a.png" and "img/../a.png" do not.
bool IsNameInsideFolder(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const fs::path path(name);
  if (path.is_absolute() || path.has_root_path()) return false;
  for (const fs::path& part : path) {
    if (part == "..") return false;
  }
  return true;
}

fs::path FindFileInFolder(const fs::path& folder, const std::string& name) {
  if (!IsNameInsideFolder(name)) return fs::path();
  fs::path exact = folder / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  // The fallback compares the whole name against single entries, so only a name without separators
  // can match, e.g. "Skin" for "skin". When nothing matches, the missing exact path is still
  // returned.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (SameIgnoringCase(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

fs::path SkinFolderIn(const fs::path& data_folder) {
  return FindFileInFolder(data_folder, "skin");
}

void SetCurrentSkinFolder(const fs::path& folder) {
  std::lock_guard lock(g_mutex);
  g_skin_folder = folder;
}

fs::path CurrentSkinFolder() {
  std::lock_guard lock(g_mutex);
  return g_skin_folder;
}

fs::path SkinFile(const std::string& name) {
  return FindFileInFolder(CurrentSkinFolder(), name);
}

SkinInstallResult InstallSkin(const fs::path& installed_skin, const fs::path& data_folder) {
  SkinInstallResult result;
  std::error_code ec;
  if (!fs::is_directory(installed_skin, ec)) {
    result.error = "installed skin folder " + installed_skin.string() + " does not exist";
    return result;
  }
  const fs::path target_root = SkinFolderIn(data_folder);
  for (auto it = fs::recursive_directory_iterator(installed_skin, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    fs::path relative = fs::relative(it->path(), installed_skin);
    fs::path target = target_root / relative;
    std::error_code time_ec;
    // Any failed time query sets time_ec, and then the file is copied again.
    if (fs::exists(target, time_ec) &&
        fs::last_write_time(target, time_ec) >= fs::last_write_time(it->path(), time_ec) && !time_ec) {
      ++result.unchanged;
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    // Write beside the target and rename, so a reader never sees half a file.
    fs::path partial = target;
    partial += ".partial";
    if (ec || !fs::copy_file(it->path(), partial, fs::copy_options::overwrite_existing, ec)) {
      result.error =
          "cannot copy " + it->path().string() + " to " + target.string() + (ec ? ": " + ec.message() : "");
      return result;
    }
    // The copy takes the source's time, so the next install counts it as unchanged.
    fs::last_write_time(partial, fs::last_write_time(it->path(), ec), ec);
    fs::rename(partial, target, ec);
    if (ec) {
      result.error = "cannot write " + target.string() + ": " + ec.message();
      return result;
    }
    ++result.copied;
  }
  // Only an iteration error reaches this point; copy and rename errors have already returned.
  if (ec) result.error = "cannot read " + installed_skin.string() + ": " + ec.message();
  return result;
}

}  // namespace ui
