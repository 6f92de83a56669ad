#pragma once
// Where the web engine plugin is looked for, in order: the package's library folder below the
// executable's prefix, beside the executable, and where the build made it, the last only for a
// program run from that build folder: an installed client never loads code from a build folder,
// which may be anywhere (/tmp included) and anyone's.
#include <filesystem>
#include <vector>

namespace web_tabs {

struct PluginLayout {
  std::filesystem::path file_name;         // the plugin's file name
  std::filesystem::path installed_folder;  // below the prefix, e.g. lib/vovuzozo
  std::filesystem::path built_at;          // the plugin as the build made it
  std::filesystem::path build_tree;        // the build folder (canonical)
};

// The places for the program at `executable` (canonical; empty when unknown: no place).
std::vector<std::filesystem::path> PluginPlaces(const std::filesystem::path& executable,
                                                const PluginLayout& layout);

}  // namespace web_tabs
