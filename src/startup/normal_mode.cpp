/*
 * Runs a normal start. It keeps one client at a time through a named lock, records the install
 * folder, writes the desktop entry and publishes its process id. It then opens the configuration
 * store and hands control over through the optional hooks. Every return reports the lock's release
 * to the crash handler's hook, and only a failed instance record gives a nonzero exit code.
 */
#include <optional>
#include <system_error>

#include "platform/desktop_entry.h"
#include "platform/install_record.h"
#include "platform/instance_record.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "startup/modes.h"

namespace startup {
namespace {

constexpr char kAlreadyRunningQuestion[] = "客户端不能重复运行，是否关闭之前的程序！";
constexpr char kCannotStartMessage[] = "软件无法启动，可能您系统中存在与本软件有冲突的程序！";
constexpr char kCaption[] = "提示";

// Puts the client's entry on the desktop, unless the client itself lives in the desktop folder.
void WriteDesktopEntry(const Folders& folders, const std::filesystem::path& program_folder) {
  std::filesystem::path desktop = folders.desktop_folder;
  // Appending an empty part gives the desktop path a trailing separator, like program_folder, so
  // equal folders also compare equal as strings.
  desktop /= "";
  if (desktop.lexically_normal().string() == program_folder.lexically_normal().string()) return;
  platform::WriteDesktopEntry(desktop / (std::string(kProductName) + ".desktop"),
                              platform::DesktopEntry{kProductName, folders.program_path, program_folder});
}

}  // namespace

int RunNormalMode(const StartupInputs& inputs, const Beginning& beginning) {
  const StartupHooks& hooks = inputs.hooks;
  const uint32_t own_id = static_cast<uint32_t>(platform::CurrentProcessId());

  // One client at a time. The lock is held, opened or created, until the start-up returns.
  std::optional<platform::NamedLock> lock = platform::NamedLock::OpenExisting(inputs.instance_lock_name);
  // An existing lock means another client, or another start, holds it. When the question lets the
  // start go on, the verified running client is ended unless it is this process, and the pause
  // gives it time to let go of its files. The opened lock is then kept, and no new one is created.
  if (lock) {
    if (!inputs.prompt->AskYesNo(kAlreadyRunningQuestion, kCaption)) return kExitOk;
    // A running_client of 0 means there is no recorded process that also holds the lock.
    if (beginning.running_client != 0 && beginning.running_client != own_id) {
      inputs.processes->Terminate(beginning.running_client);
    }
    inputs.processes->Pause(std::chrono::milliseconds(1000));
  } else {
    lock = platform::NamedLock::Create(inputs.instance_lock_name);  // a failure does not stop the start
  }
  // Told before the lock goes, on every way out of the start-up.
  struct LockHeld {
    const std::function<void(int)>& hook;
    // Its destructor runs on every return below, including the early ones, so the hook always
    // hears -1 after any descriptor it was given.
    ~LockHeld() {
      if (hook) hook(-1);
    }
  } lock_held{hooks.instance_lock_held};
  // The descriptor is reported only when a lock was actually opened or created.
  if (lock && hooks.instance_lock_held) hooks.instance_lock_held(lock->Descriptor());

  platform::WriteInstallRecord(inputs.folders.install_record_file, beginning.program_folder);
  WriteDesktopEntry(inputs.folders, beginning.program_folder);

  auto record = platform::PublishedInstanceRecord::Publish(inputs.instance_record_name, own_id);
  // Failing to publish stops the start with exit code 1; the lock holder still sends -1 when it is
  // destroyed.
  if (!record) {
    inputs.prompt->ShowMessage(kCannotStartMessage, kCaption);
    return kExitNoInstanceRecord;
  }

  if (hooks.start_update_worker) hooks.start_update_worker();
  // A false result exits with kExitOk and shows nothing, even though the update worker has already
  // started.
  if (hooks.prepare_toolkit && !hooks.prepare_toolkit()) return kExitOk;

  const store::OpenResult opened =
      inputs.store.open(beginning.data_folder, [&](const std::string& text, const std::string& caption) {
        inputs.prompt->ShowMessage(text, caption);
      });
  // Any status other than Ready ends with exit code 0; the store can show its own messages through
  // the callback.
  if (opened.status != store::OpenStatus::Ready) return kExitOk;

  std::error_code ignored;
  // A failed change of the working folder is ignored.
  std::filesystem::current_path(beginning.program_folder, ignored);
  // Only a store created by this start imports the legacy login, so an existing configuration is
  // never overwritten.
  if (opened.created) inputs.store.import_legacy_login(beginning.program_folder);

  if (hooks.set_application_name) hooks.set_application_name(kSessionApplicationName);
  // The message loop runs only after the login window returns 1. shut_down runs on either outcome
  // when it is set.
  if (hooks.run_login_window && hooks.run_login_window() == 1 && hooks.run_message_loop) {
    hooks.run_message_loop();
  }
  if (hooks.shut_down) hooks.shut_down();
  return kExitOk;
}

}  // namespace startup
