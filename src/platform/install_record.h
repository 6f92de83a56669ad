#pragma once
// The per-user install record: the key file install.conf in the configuration folder, group
// [Install], with Path = the program folder (with its trailing "/"). The updater and support tools
// find the installed client through it.
#include <filesystem>
#include <system_error>

namespace platform {

// The record's file: ConfigFolder()/install.conf.
std::filesystem::path InstallRecordFile();

// Writes the record (creating its folder when needed), replacing any earlier one.
std::error_code WriteInstallRecord(const std::filesystem::path& record_file,
                                   const std::filesystem::path& program_folder);

// The recorded program folder; empty when there is no record.
std::filesystem::path ReadInstallRecord(const std::filesystem::path& record_file);

}  // namespace platform
