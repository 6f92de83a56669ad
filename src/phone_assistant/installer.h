#pragma once
// Installing the desk-phone assistant: the installer of the chosen telephone model is fetched from
// the web host's "/syslog/" folder together with its detached signature ("<address>.sig"), and is
// run with "-silent" only when that signature verifies against the deployment's update public key
// (downloaded code is never run unchecked). Runs on a worker thread; progress goes to a callback.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/progress_callback.h"

namespace phone_assistant {

// The telephone models of the download panel and their installer prefixes.
struct TelephoneModel {
  const char* text;
  const char* prefix;
};
inline constexpr TelephoneModel kTelephoneModels[] = {
    {"华为F201", "HWF"},
    {"华为ETS2222+", "HWE"},
    {"中兴WP826A", "ZXW"},
};

// The installer's prefix of a model text; empty for a model outside the table.
std::string ModelPrefix(std::string_view model);

// The installer's stem of a machine architecture (uname's machine field): one per platform the
// assistant is built for; nullopt for any other.
std::optional<std::string> InstallerStem(std::string_view machine);

// prefix + stem + "64" or "32" ("HWF-linux-x86-64"); nullopt for an unsupported machine.
std::optional<std::string> InstallerFileName(std::string_view model, std::string_view machine, int word_bits);

// This machine's architecture (uname's machine field) and this build's word size.
std::string MachineName();
inline constexpr int kWordBits = static_cast<int>(sizeof(void*) * 8);

// The installer's address on the web host: "http://host:port/syslog/<name>".
std::string InstallerUrl(const std::string& host, int port, const std::string& file_name);

// Where the installer is kept while it runs, and the folder its run leaves behind, both in the
// client's data folder.
inline constexpr char kInstallerFileName[] = "DOVadarSetup";
inline constexpr char kDriverFolderName[] = "drive";

struct InstallResult {
  enum class Step { kInstalled, kDownloadFailed, kSignatureRefused, kRunFailed };
  Step step = Step::kInstalled;
  int error = 0;        // errno of a download or a start that failed
  int exit_status = 0;  // the installer's exit status (kRunFailed when it ran and failed)
};

struct InstallRequest {
  std::string url;                    // the installer's address
  std::filesystem::path data_folder;  // where the installer is kept while it runs
  std::string public_key_hex;         // verifies the installer's signature
  maintenance::CCallback* progress = nullptr;
  // Told once the installer has been verified and is about to run.
  std::function<void()> installing;
};

// Downloads, verifies, runs with "-silent" and waits; then removes the installer and the "drive"
// folder it leaves. A failed step leaves no installer behind and runs nothing.
InstallResult InstallAssistant(const InstallRequest& request);

// "下载失败.  错误码 = 0x%08lX\n\n%s" with the errno and its system text (without the text when
// the system has none); an installer past its size limit (EFBIG) has its own text.
std::string DownloadFailureText(int error);

}  // namespace phone_assistant
