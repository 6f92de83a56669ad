#pragma once
// The restart hand-over for an update, as the main window carries it out. The update copy, once
// this client has ended, restarts the client only when "restart.lock" is in the data folder; the
// main window writes it when the update is immediate (its message 2024/104) or when the user agrees
// to restart from the "menu_title_update" menu item.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/prompt.h"

namespace maintenance {

inline constexpr char kRestartLockName[] = "restart.lock";
inline constexpr char kRestartLockContent[] = "lock";
inline constexpr char kUpdateCaption[] = "提示";
inline constexpr char kForcedUpdateText[] = "发现有新版本的客户端，软件将立即升级并重启！";
inline constexpr char kAskRestartText[] = "发现有新版本的客户端，是否需要立即升级！";
inline constexpr char kAlreadyLatestText[] = "您当前使用的软件已经是最新版本。";

// What the main window offers the hand-over: its prompt (message boxes over the main window) and
// its way out.
class RestartHost : public platform::Prompt {
 public:
  // Stops the service session and closes the main window, which ends the program.
  virtual void StopSessionAndClose() = 0;
};

// The data folder's "restart.lock" with the content "lock" (created or truncated).
std::error_code WriteRestartLock(const std::filesystem::path& data_folder);

// An immediate update was started: tell the user, ask for the restart, quit.
void HandleForcedUpdate(RestartHost& host, const std::filesystem::path& data_folder);

// The update menu item: with an update started, offer to restart now (and quit on Yes); without
// one, say that this is the latest version.
void HandleUpdateMenu(RestartHost& host, bool update_started, const std::filesystem::path& data_folder);

}  // namespace maintenance
