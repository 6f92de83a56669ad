#pragma once
// Bringing a new version in: the executable named by the update service is downloaded with its
// detached signature (see release_signature.h), kept only when the signature verifies under the
// deployment's update public key, and started in update mode, where it waits for this client to
// end and replaces it.
#include <filesystem>
#include <string>

#include "maintenance/progress_callback.h"

namespace maintenance {

inline constexpr char kUpdateExecutableName[] = "qvupdate";
inline constexpr char kUpdateModeSwitch[] = "-silentupdate";
inline constexpr size_t kSignatureDownloadLimit = 4096;

enum class FetchResult {
  kVerified,        // the executable is in place and may be started
  kNoKey,           // no usable public key: nothing is downloaded, nothing can verify
  kDownloadFailed,  // the executable could not be downloaded
  kNoSignature,     // the signature could not be downloaded
  kBadSignature,    // the signature does not verify (wrong key, other bytes, malformed)
  kNotKept,         // the verified file could not be made runnable under its name
};

// Where the downloaded executable is kept: folder / "qvupdate".
std::filesystem::path UpdateExecutablePath(const std::filesystem::path& folder);

// Downloads url into folder and its signature from url + ".sig". On kVerified the executable is
// UpdateExecutablePath(folder), runnable by this user. On any other result no downloaded file is
// left in the folder. The download is written under a temporary name and is runnable only once
// verified. stop, when given, can abort the transfers.
FetchResult FetchVerifiedRelease(const std::string& url, const std::filesystem::path& folder,
                                 const std::string& public_key_hex, CCallback* stop = nullptr);

// Starts the update copy in update mode: program "-silentupdate" <installed executable>, which the
// start-up reads as the raw command line "-silentupdate <installed executable>". True when it
// started.
bool StartUpdateMode(const std::filesystem::path& update_executable,
                     const std::filesystem::path& installed_executable);

}  // namespace maintenance
