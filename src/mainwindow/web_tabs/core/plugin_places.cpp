/*
 * Lists where the engine plugin may be. The candidates are the prefix's installed folder, then the
 * executable's own folder, then the build's plugin, which is added only for an executable inside
 * the build tree.
 */
#include "mainwindow/web_tabs/core/plugin_places.h"

namespace web_tabs {
namespace fs = std::filesystem;
namespace {

bool IsWithin(const fs::path& file, const fs::path& folder) {
  if (folder.empty() || !folder.is_absolute() || !file.is_absolute()) return false;
  const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  // The check is lexical only. A result of "." means the file is the folder itself and ".." means
  // it lies outside, so neither counts.
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

}  // namespace

std::vector<fs::path> PluginPlaces(const fs::path& executable, const PluginLayout& layout) {
  if (executable.empty() || !executable.is_absolute()) return {};
  const fs::path folder = executable.parent_path();
  std::vector<fs::path> places{folder.parent_path() / layout.installed_folder / layout.file_name,
                               folder / layout.file_name};
  if (IsWithin(executable, layout.build_tree) && !layout.built_at.empty()) places.push_back(layout.built_at);
  return places;
}

}  // namespace web_tabs
