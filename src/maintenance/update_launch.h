#pragma once
// Bringing a new version in: the executable named by the update service is downloaded with its
// detached signature (see release_signature.h), kept only when the signature verifies under the
// deployment's update public key, and started in update mode, where it waits for this client to
// end and replaces it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "http/http_client.h"
#include "maintenance/progress_callback.h"

namespace maintenance {

inline constexpr char kUpdateExecutableName[] = "qvupdate";
inline constexpr char kUpdateModeSwitch[] = "-silentupdate";
inline constexpr size_t kSignatureDownloadLimit = 4096;

enum class FetchResult {
  kVerified,        // the executable is in place and may be started
  kNoKey,           // no usable public key: nothing is downloaded, nothing can verify
  kDownloadFailed,  // the executable could not be downloaded
  kTooLarge,        // the executable or its signature passed its size limit: refused
  kRefused,         // a download was redirected away from http/https or too many times
  kNoSignature,     // the signature could not be downloaded
  kBadSignature,    // the signature does not verify (wrong key, other bytes, malformed)
  kNotKept,         // the verified file could not be made runnable under its name
};

// Where the downloaded executable is kept: folder / "qvupdate".
std::filesystem::path UpdateExecutablePath(const std::filesystem::path& folder);

// Downloads url into folder and its signature from url + ".sig". On kVerified the executable is
// UpdateExecutablePath(folder), runnable by this user. On any other result no downloaded file is
// left in the folder. The download is written under a temporary name and is runnable only once
// verified. stop, when given, can abort the transfers. The executable may be at most max_bytes.
FetchResult FetchVerifiedRelease(const std::string& url, const std::filesystem::path& folder,
                                 const std::string& public_key_hex, CCallback* stop = nullptr,
                                 uint64_t max_bytes = http::kDownloadCap);

// What the user is told of a download the HTTP client refused (kTooLarge, kRefused); null for
// every other result, which is tried again quietly at the next check.
const char* RefusalText(FetchResult result);

// Starts the update copy in update mode: program "-silentupdate" <installed executable>, which the
// start-up reads as the raw command line "-silentupdate <installed executable>". True when it
// started.
bool StartUpdateMode(const std::filesystem::path& update_executable,
                     const std::filesystem::path& installed_executable);

}  // namespace maintenance
