#pragma once
// The skin folder ("skin" in the data folder, its name compared without regard to case), file
// lookup in it, and installation of the program's skin into it.
#include <filesystem>
#include <string>

namespace ui {

// The data folder's skin folder: an existing entry named "skin" in any case, else data/"skin".
std::filesystem::path SkinFolderIn(const std::filesystem::path& data_folder);

// Whether a name stays inside the folder it is looked up in: relative, not empty, and without a
// ".." component. Names come from layouts and from markup that may carry text from outside.
bool IsNameInsideFolder(const std::string& name);

// The file of that name in the folder; an exact match first, else one that differs only in
// case; else folder/name (which does not exist). An empty path for a name that would leave the
// folder (see IsNameInsideFolder).
std::filesystem::path FindFileInFolder(const std::filesystem::path& folder, const std::string& name);

// The skin folder every window reads from (set when the toolkit starts).
void SetCurrentSkinFolder(const std::filesystem::path& folder);
std::filesystem::path CurrentSkinFolder();
// A file of the current skin folder.
std::filesystem::path SkinFile(const std::string& name);

struct SkinInstallResult {
  int copied = 0;     // files written
  int unchanged = 0;  // files already as new as the installed copy
  std::string error;  // empty on success; names the file
  bool ok() const { return error.empty(); }
};

// Copies every file of the installed skin (recursively) into the data folder's skin folder when
// it is missing there or older than the installed copy. Files of the data folder that the
// installed skin does not have are left alone.
SkinInstallResult InstallSkin(const std::filesystem::path& installed_skin,
                              const std::filesystem::path& data_folder);

}  // namespace ui
