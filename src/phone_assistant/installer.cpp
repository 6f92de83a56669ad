/*
 * Fetches a telephone model's installer and its detached signature over HTTP into the data folder,
 * verifies the installer, runs it silently and cleans up. InstallerFileName builds the file name
 * from the model table, the machine's architecture and the build's word size, and InstallerUrl
 * places it under "/syslog/". InstallAssistant then downloads, verifies, calls the installing
 * callback, runs the file through RunAndWait and removes it.
 */
#include "phone_assistant/installer.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "maintenance/download.h"
#include "maintenance/release_signature.h"

extern char** environ;

namespace phone_assistant {
namespace {

constexpr char kSilentSwitch[] = "-silent";

// Runs the installer and waits for it; its exit status, or the errno of a start that failed
// (negative).
int RunAndWait(const std::filesystem::path& installer, const std::filesystem::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The installer runs with the data folder as its current folder; InstallAssistant removes a
  // "drive" folder from that same folder afterwards.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string program = installer.string();
  std::string silent = kSilentSwitch;
  char* argv[] = {program.data(), silent.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno; negating it keeps it apart from
  // exit statuses, which are never negative.
  if (started != 0) return -started;
  int status = 0;
  // A signal during the wait makes waitpid fail with EINTR, and the wait is then simply repeated.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -errno;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A killed installer is reported the way shells report it, e.g. SIGKILL (9) gives 137, so it
  // still counts as a failed run.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

std::string ModelPrefix(std::string_view model) {
  for (const TelephoneModel& m : kTelephoneModels) {
    if (model == m.text) return m.prefix;
  }
  return {};
}

std::optional<std::string> InstallerStem(std::string_view machine) {
  if (machine == "x86_64" || machine == "i686" || machine == "i386") return "-linux-x86-";
  if (machine == "aarch64" || machine == "armv7l") return "-linux-arm-";
  return std::nullopt;
}

std::optional<std::string> InstallerFileName(std::string_view model, std::string_view machine,
                                             int word_bits) {
  const std::optional<std::string> stem = InstallerStem(machine);
  if (!stem) return std::nullopt;
  // e.g. "华为F201", "x86_64", 64 gives "HWF-linux-x86-64"; a model outside the table adds no
  // prefix, giving "-linux-x86-64", and any width other than 64 gives "32".
  return ModelPrefix(model) + *stem + (word_bits == 64 ? "64" : "32");
}

std::string MachineName() {
  struct utsname names {};
  return uname(&names) == 0 ? names.machine : "";
}

std::string InstallerUrl(const std::string& host, int port, const std::string& file_name) {
  return "http://" + host + ":" + std::to_string(port) + "/syslog/" + file_name;
}

InstallResult InstallAssistant(const InstallRequest& request) {
  const std::filesystem::path installer = request.data_folder / kInstallerFileName;
  std::error_code ignored;
  std::filesystem::create_directories(request.data_folder, ignored);
  int download_error = 0;
  const maintenance::DownloadStatus fetched =
      maintenance::DownloadToFile(request.url, installer, request.progress, 0700, &download_error);
  if (fetched != maintenance::DownloadStatus::kOk) {
    // A stopped download has no system error: it is told as an interrupted one.
    return {InstallResult::Step::kDownloadFailed, download_error != 0 ? download_error : EINTR};
  }
  std::string signature;
  const maintenance::DownloadStatus signed_ok =
      maintenance::DownloadToMemory(request.url + ".sig", signature, maintenance::kSignatureSize + 1);
  if (signed_ok != maintenance::DownloadStatus::kOk ||
      !maintenance::VerifyFile(request.public_key_hex, installer, signature)) {
    // The file that failed the check is deleted before returning, so a refused installer is not
    // left in the data folder.
    std::filesystem::remove(installer, ignored);
    return {InstallResult::Step::kSignatureRefused};
  }
  if (request.installing) request.installing();
  const int ran = RunAndWait(installer, request.data_folder);
  // Cleanup happens whatever the run's outcome, before that outcome is examined.
  std::filesystem::remove_all(request.data_folder / kDriverFolderName, ignored);
  std::filesystem::remove(installer, ignored);
  // A negative value means the installer never started and carries the errno; a positive one is
  // its exit status, or 128 plus a signal number.
  if (ran < 0) return {InstallResult::Step::kRunFailed, -ran};
  if (ran != 0) return {InstallResult::Step::kRunFailed, 0, ran};
  return {};
}

std::string DownloadFailureText(int error) {
  if (error == EFBIG) return maintenance::kDownloadTooLargeText;
  char code[64];
  // e.g. error 2 gives "0x00000002", two line breaks, then the system's text for that number;
  // error 0 gets the code line alone.
  std::snprintf(code, sizeof code, "下载失败.  错误码 = 0x%08lX\n\n", static_cast<unsigned long>(error));
  const char* text = error != 0 ? std::strerror(error) : nullptr;
  return std::string(code) + (text ? text : "");
}

}  // namespace phone_assistant
