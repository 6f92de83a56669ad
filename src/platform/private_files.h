#pragma once
// Files only their owner may read. The data folder and what the client keeps in it (the store
// with its journals, crash dumps, downloads, lock and marker files) hold saved passwords and
// account details, so they are made private whatever the umask, and tightened at every start
// when an older client or another program left them open to others.
#include <filesystem>
#include <system_error>

namespace platform {

constexpr unsigned kPrivateFolderMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;

// Creates the folder with mode 0700 (missing parents as usual); an existing folder is set to
// 0700. An error when it cannot be created, is not a folder or cannot be changed.
std::error_code CreatePrivateFolder(const std::filesystem::path& folder);

// Takes every group and other permission from what lies in the folder, at any depth, and belongs
// to this user; the owner's own bits stay (a downloaded program stays runnable). Links are not
// followed, and objects of other users are left as they are. The first error, if any.
std::error_code TightenFolderContents(const std::filesystem::path& folder);

// Creates an empty file with mode 0600 when there is none; an existing one of this user loses
// its group and other permissions. For files that a library creates with its own mode (the
// store's engine gives its journals the mode of the store file).
std::error_code PreparePrivateFile(const std::filesystem::path& file);

}  // namespace platform
