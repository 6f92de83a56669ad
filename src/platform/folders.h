#pragma once
// The per-user and per-program folders the client lives in.
#include <filesystem>
#include <system_error>

namespace platform {

// The user's home folder: $HOME, else the password database entry.
std::filesystem::path HomeFolder();

// The client's data folder: $XDG_DATA_HOME/VOVuzozo/ ($XDG_DATA_HOME defaults to ~/.local/share).
// Not created here.
std::filesystem::path DataFolder();

// The client's configuration folder: $XDG_CONFIG_HOME/VOVuzozo/ (default ~/.config/VOVuzozo/).
std::filesystem::path ConfigFolder();

// The folder for per-session objects such as lock files: $XDG_RUNTIME_DIR, or /tmp/vovuzozo-<uid>/
// when unset. The fallback is created with mode 0700 and refused when it is a link, belongs to
// another user or is open to others (an empty path and the reason in *error then).
std::filesystem::path RuntimeFolder(std::error_code* error = nullptr);

// The full path of the running executable (/proc/self/exe); empty if it cannot be read.
std::filesystem::path ProgramPath();

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// The user's desktop folder: XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop.
std::filesystem::path DesktopFolder();

// Reads XDG_DESKTOP_DIR out of the text of a user-dirs.dirs file ("$HOME/..." or an absolute
// path in double quotes); empty when the file does not name one.
std::filesystem::path DesktopFolderFromUserDirs(const std::string& user_dirs_text,
                                                const std::filesystem::path& home);

}  // namespace platform
