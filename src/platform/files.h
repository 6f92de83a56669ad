#pragma once
// File operations the start-up and the updater rely on. Failures come back as error codes.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The child of folder whose name equals name without regard to ASCII case ("Skin" finds "skin");
// an exact match wins over other spellings. Empty when there is none or the folder is unreadable.
std::filesystem::path FindChildIgnoringCase(const std::filesystem::path& folder, std::string_view name);

// Creates the folder and every missing parent; an existing folder is success.
std::error_code CreateFolderPath(const std::filesystem::path& folder);

// Replaces target with a copy of source in one step: the bytes go to a temporary file in the
// target's folder, which gets the source's permission bits (so a program stays runnable), is
// flushed to disk and renamed over target. Works while target is a running program. Target is
// untouched on failure.
std::error_code ReplaceFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Writes content to path in one step (temporary file, flush, rename), with the given mode:
// private unless asked otherwise.
std::error_code WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                                    unsigned mode = 0600);

// Removes a file (not a folder). A file that does not exist is an error (no_such_file_or_directory).
std::error_code RemoveFile(const std::filesystem::path& path);

// True when path names an existing file system object (following links).
bool Exists(const std::filesystem::path& path);

}  // namespace platform
