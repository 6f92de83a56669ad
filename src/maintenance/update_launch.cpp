#include "maintenance/update_launch.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "maintenance/download.h"
#include "maintenance/release_signature.h"
#include "platform/process.h"

namespace maintenance {
namespace {

void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::filesystem::path UpdateExecutablePath(const std::filesystem::path& folder) {
  return folder / kUpdateExecutableName;
}

FetchResult FetchVerifiedRelease(const std::string& url, const std::filesystem::path& folder,
                                 const std::string& public_key_hex, CCallback* stop) {
  if (public_key_hex.size() != 2 * kKeySize || !FromHex(public_key_hex)) return FetchResult::kNoKey;

  const std::filesystem::path target = UpdateExecutablePath(folder);
  std::filesystem::path partial = target;
  partial += ".part";
  // Only this user may read the download until it is known to be ours.
  if (DownloadToFile(url, partial, stop, 0600) != DownloadStatus::kOk) return FetchResult::kDownloadFailed;

  std::string signature;
  if (DownloadToMemory(url + ".sig", signature, kSignatureDownloadLimit, stop) != DownloadStatus::kOk) {
    RemoveQuietly(partial);
    return FetchResult::kNoSignature;
  }
  if (!VerifyFile(public_key_hex, partial, signature)) {
    RemoveQuietly(partial);
    return FetchResult::kBadSignature;
  }
  if (chmod(partial.c_str(), 0700) != 0 || std::rename(partial.c_str(), target.c_str()) != 0) {
    RemoveQuietly(partial);
    return FetchResult::kNotKept;
  }
  return FetchResult::kVerified;
}

bool StartUpdateMode(const std::filesystem::path& update_executable,
                     const std::filesystem::path& installed_executable) {
  return platform::StartProgram(update_executable, {kUpdateModeSwitch, installed_executable.string()})
      .has_value();
}

}  // namespace maintenance
