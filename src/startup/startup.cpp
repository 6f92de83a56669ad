#include "startup/startup.h"

#include <limits>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/install_record.h"
#include "platform/instance_record.h"
#include "platform/named_lock.h"
#include "platform/private_files.h"
#include "startup/modes.h"

namespace startup {
namespace {

std::filesystem::path WithTrailingSeparator(std::filesystem::path folder) {
  folder /= "";
  return folder;
}

// The data folder is private: created 0700, and tightened with what an earlier start or an
// older client left in it. A folder that cannot be made private still serves; the store in it
// is private all the same.
void PrepareDataFolder(const std::filesystem::path& data_folder) {
  platform::CreatePrivateFolder(data_folder);
  platform::TightenFolderContents(data_folder);
}

// The data folder's subfolders. The skin folder is one folder whatever the case of its name,
// so an existing "skin" is used as it is.
void CreateDataSubfolders(const std::filesystem::path& data_folder) {
  if (platform::FindChildIgnoringCase(data_folder, "Skin").empty()) {
    platform::CreateFolderPath(data_folder / "Skin");
  }
  platform::CreateFolderPath(data_folder / "Plugs");
}

// The running client's process id. The record is only believed while the process it names holds
// the instance lock: a client that was killed leaves its record behind, and its id may since
// belong to an unrelated process that must be neither waited for nor ended, even while another
// start (one still asking its question) holds the lock.
uint32_t RunningClient(const StartupInputs& inputs) {
  const uint32_t recorded = platform::ReadInstanceProcessId(inputs.instance_record_name);
  if (recorded == 0 || recorded > static_cast<uint32_t>(std::numeric_limits<int>::max())) return 0;
  return platform::NamedLock::IsHeldBy(inputs.instance_lock_name, static_cast<int>(recorded)) ? recorded : 0;
}

}  // namespace

Folders SystemFolders() {
  return Folders{platform::DataFolder(), platform::ProgramPath(), platform::DesktopFolder(),
                 platform::InstallRecordFile()};
}

int Run(const StartupInputs& inputs) {
  const CommandLine line = ParseCommandLine(inputs.command_line);
  Beginning beginning;
  beginning.data_folder = WithTrailingSeparator(inputs.folders.data_folder);
  beginning.program_folder = WithTrailingSeparator(inputs.folders.program_path.parent_path());

  PrepareDataFolder(inputs.folders.data_folder);
  if (inputs.hooks.set_resource_root) inputs.hooks.set_resource_root(beginning.data_folder);
  CreateDataSubfolders(beginning.data_folder);
  beginning.running_client = RunningClient(inputs);

  return line.mode == Mode::Update ? RunUpdateMode(inputs, beginning, line)
                                   : RunNormalMode(inputs, beginning);
}

}  // namespace startup
