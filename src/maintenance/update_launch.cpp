/*
 * Turns an update answer's address into a verified, runnable file and starts it.
 * FetchVerifiedRelease downloads to a ".part" name, fetches the signature, checks it with
 * VerifyFile, and only then makes the file executable and renames it to UpdateExecutablePath, so
 * the final name holds only verified bytes. RefusalText maps the two refusals to user text, and
 * StartUpdateMode runs the kept file with the update switch.
 */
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

// The result of a download that did not succeed: a refusal of the HTTP client, else `otherwise`.
FetchResult FailureOf(DownloadStatus status, FetchResult otherwise) {
  // Example: a signature download that passes kSignatureDownloadLimit yields kTooLarge rather than
  // kNoSignature, so the user is told of it.
  if (status == DownloadStatus::kTooLarge) return FetchResult::kTooLarge;
  if (status == DownloadStatus::kRefused) return FetchResult::kRefused;
  return otherwise;
}

}  // namespace

std::filesystem::path UpdateExecutablePath(const std::filesystem::path& folder) {
  return folder / kUpdateExecutableName;
}

FetchResult FetchVerifiedRelease(const std::string& url, const std::filesystem::path& folder,
                                 const std::string& public_key_hex, CCallback* stop, uint64_t max_bytes) {
  // Checked before any transfer, so an unset or malformed key downloads nothing.
  if (public_key_hex.size() != 2 * kKeySize || !FromHex(public_key_hex)) return FetchResult::kNoKey;

  const std::filesystem::path target = UpdateExecutablePath(folder);
  std::filesystem::path partial = target;
  partial += ".part";
  // Only this user may read the download until it is known to be ours.
  const DownloadStatus fetched = DownloadToFile(url, partial, stop, 0600, nullptr, max_bytes);
  if (fetched != DownloadStatus::kOk) return FailureOf(fetched, FetchResult::kDownloadFailed);

  std::string signature;
  const DownloadStatus signed_ok = DownloadToMemory(url + ".sig", signature, kSignatureDownloadLimit, stop);
  if (signed_ok != DownloadStatus::kOk) {
    RemoveQuietly(partial);
    return FailureOf(signed_ok, FetchResult::kNoSignature);
  }
  if (!VerifyFile(public_key_hex, partial, signature)) {
    RemoveQuietly(partial);
    return FetchResult::kBadSignature;
  }
  // The mode becomes 0700 only after verification, then the file is renamed onto the final name;
  // rename replaces an earlier file of that name in the same folder.
  if (chmod(partial.c_str(), 0700) != 0 || std::rename(partial.c_str(), target.c_str()) != 0) {
    RemoveQuietly(partial);
    return FetchResult::kNotKept;
  }
  return FetchResult::kVerified;
}

const char* RefusalText(FetchResult result) {
  switch (result) {
    case FetchResult::kTooLarge:
      return DownloadStatusText(DownloadStatus::kTooLarge);
    case FetchResult::kRefused:
      return DownloadStatusText(DownloadStatus::kRefused);
    default:
      return nullptr;
  }
}

bool StartUpdateMode(const std::filesystem::path& update_executable,
                     const std::filesystem::path& installed_executable) {
  return platform::StartProgram(update_executable, {kUpdateModeSwitch, installed_executable.string()})
      .has_value();
}

}  // namespace maintenance
