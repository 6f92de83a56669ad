#pragma once
// Where the desk-phone assistant's program is, and starting it. The program file is looked for in
// the client's data folder, then in the folder its own settings file names (key Path of
// $XDG_CONFIG_HOME/DOVadar/settings.ini, written by its installer).
#include <filesystem>
#include <optional>
#include <system_error>

namespace phone_assistant {

// $XDG_CONFIG_HOME (default ~/.config) + "DOVadar/settings.ini".
std::filesystem::path AssistantSettingsFile();

// The folder the settings file names; empty when the file or its key is missing.
std::filesystem::path InstalledFolder(const std::filesystem::path& settings_file);

struct LocatedProgram {
  std::filesystem::path program;
  std::filesystem::path working_folder;  // the installed folder (empty: the program's own folder)
};

// The program file in data_folder, else in the installed folder; nullopt when neither holds an
// executable file.
std::optional<LocatedProgram> LocateAssistant(const std::filesystem::path& data_folder,
                                              const std::filesystem::path& settings_file);

// Starts the program without arguments in its working folder; it is not waited for (it runs on
// after the client ends), but reaped should it end first.
std::error_code StartAssistant(const LocatedProgram& located);

}  // namespace phone_assistant
