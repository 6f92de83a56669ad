#include "maintenance/restart_handshake.h"

#include "platform/files.h"

namespace maintenance {

std::error_code WriteRestartLock(const std::filesystem::path& data_folder) {
  return platform::WriteFileAtomically(data_folder / kRestartLockName, kRestartLockContent);
}

void HandleForcedUpdate(RestartHost& host, const std::filesystem::path& data_folder) {
  host.ShowMessage(kForcedUpdateText, kUpdateCaption);
  // Without the lock the update still happens, only the client is not started again: the window
  // closes either way.
  (void)WriteRestartLock(data_folder);
  host.StopSessionAndClose();
}

void HandleUpdateMenu(RestartHost& host, bool update_started, const std::filesystem::path& data_folder) {
  if (!update_started) {
    host.ShowMessage(kAlreadyLatestText, kUpdateCaption);
    return;
  }
  if (!host.AskYesNo(kAskRestartText, kUpdateCaption)) return;
  (void)WriteRestartLock(data_folder);
  host.StopSessionAndClose();
}

}  // namespace maintenance
