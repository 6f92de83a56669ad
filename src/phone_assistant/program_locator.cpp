/*
 * Finds the assistant's program file and starts it apart from the client. LocateAssistant checks
 * the data folder first, then the folder read from the assistant's settings file. StartAssistant
 * spawns the program in a process group of its own and hands the child to platform::ReapWhenEnded.
 */
#include "phone_assistant/program_locator.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "phone_assistant/assistant_interface.h"
#include "platform/folders.h"
#include "platform/key_file.h"
#include "platform/process.h"

extern char** environ;

namespace phone_assistant {
namespace {

bool IsExecutableFile(const std::filesystem::path& file) {
  std::error_code ignored;
  // access checks execute permission for the real user, so a folder, or a file this user cannot
  // run, counts as absent.
  return std::filesystem::is_regular_file(file, ignored) && access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path AssistantSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path base =
      config && *config ? std::filesystem::path(config) : platform::HomeFolder() / ".config";
  return base / kSettingsFolderName / kSettingsFileName;
}

std::filesystem::path InstalledFolder(const std::filesystem::path& settings_file) {
  std::ifstream in(settings_file);
  // A missing or unreadable file gives an empty path, which LocateAssistant takes as having no
  // installed folder.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return platform::ReadKeyFileValue(text.str(), kSettingsGroup, kSettingsPathKey);
}

std::optional<LocatedProgram> LocateAssistant(const std::filesystem::path& data_folder,
                                              const std::filesystem::path& settings_file) {
  // The installed folder is read first because it becomes the working folder even when the program
  // is found in the data folder.
  const std::filesystem::path installed = InstalledFolder(settings_file);
  if (IsExecutableFile(data_folder / kProgramFileName))
    return LocatedProgram{data_folder / kProgramFileName, installed};
  if (!installed.empty() && IsExecutableFile(installed / kProgramFileName))
    return LocatedProgram{installed / kProgramFileName, installed};
  return std::nullopt;
}

std::error_code StartAssistant(const LocatedProgram& located) {
  const std::filesystem::path folder =
      located.working_folder.empty() ? located.program.parent_path() : located.working_folder;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The assistant outlives the client: it runs in a process group of its own so that a signal to
  // the client's group (Ctrl+C in a terminal) does not end it too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid its process group id.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string program = located.program.string();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result == 0) platform::ReapWhenEnded(pid);
  // posix_spawn returns its error number directly, so a result of 0 becomes an empty error code.
  return {result, std::system_category()};
}

}  // namespace phone_assistant
