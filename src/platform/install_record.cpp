/*
 * Stores and reads back the per-user install record as a one-group key file, built with
 * FormatKeyFile and read with ReadKeyFileValue.
 */
#include "platform/install_record.h"

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/key_file.h"

namespace platform {
namespace {
constexpr const char* kGroup = "Install";
constexpr const char* kPathKey = "Path";
}  // namespace

std::filesystem::path InstallRecordFile() {
  return ConfigFolder() / "install.conf";
}

std::error_code WriteInstallRecord(const std::filesystem::path& record_file,
                                   const std::filesystem::path& program_folder) {
  // The folder must exist before the atomic write can place its temporary file there.
  if (auto ec = CreateFolderPath(record_file.parent_path())) return ec;
  std::filesystem::path folder = program_folder;
  folder /= "";  // the folder is recorded with its trailing separator
  return WriteFileAtomically(record_file, FormatKeyFile({{kGroup, {{kPathKey, folder.string()}}}}), 0600);
}

std::filesystem::path ReadInstallRecord(const std::filesystem::path& record_file) {
  std::ifstream file(record_file, std::ios::binary);
  // An unreadable file gives an empty path, the same as a missing one.
  if (!file) return {};
  std::stringstream content;
  content << file.rdbuf();
  // Empty when the group or key is absent.
  return ReadKeyFileValue(content.str(), kGroup, kPathKey);
}

}  // namespace platform
