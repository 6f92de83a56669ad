#pragma once
// The entry point's work, in both modes. A function of its inputs, so that it runs headless.
//
// Normal mode prepares the data folder, keeps to one running client, records the install
// folder, puts an entry on the desktop, publishes its process id, opens the configuration store
// and hands over to the login window. Update mode (started by a freshly downloaded copy of the
// client) waits for the running client to end, copies itself over the installed executable,
// restarts the client when it asked for that ("restart.lock") and removes its own file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/prompt.h"
#include "startup/process_services.h"
#include "startup/startup_hooks.h"
#include "store/config_store.h"

namespace startup {

inline constexpr char kInstanceLockName[] = "Global.VOVuzozoMutex_361920";
inline constexpr char kInstanceRecordName[] = "VOVUZOZO_PROCESSHANDLE_361920";
inline constexpr char kProductName[] = "闻洛物流全国网";
inline constexpr char kSessionApplicationName[] = "Rozozedar";

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoInstanceRecord = 1;

struct Folders {
  std::filesystem::path data_folder;          // the client's data folder
  std::filesystem::path program_path;         // the running executable
  std::filesystem::path desktop_folder;       // the user's desktop
  std::filesystem::path install_record_file;  // the per-user install record
};

// The folders of this user and this process.
Folders SystemFolders();

// The configuration store as the start-up uses it.
struct StoreAccess {
  std::function<store::OpenResult(const std::filesystem::path& data_folder, const store::ShowMessage& show)>
      open;
  std::function<void(const std::filesystem::path& program_folder)> import_legacy_login;
};

struct StartupInputs {
  std::string command_line;  // raw, as one text
  Folders folders;
  std::string instance_lock_name = kInstanceLockName;
  std::string instance_record_name = kInstanceRecordName;
  platform::Prompt* prompt = nullptr;
  ProcessServices* processes = nullptr;
  StoreAccess store;
  StartupHooks hooks;
};

// Runs the start-up to its end and returns the process exit code. The instance lock and record
// are held until it returns.
int Run(const StartupInputs& inputs);

}  // namespace startup
