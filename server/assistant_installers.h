#pragma once
// freightctl's "assistant-publish": signs a desk-phone assistant installer and places it, with its
// ".sig", in a freightd data folder's syslog/ under the installer name of every telephone model
// (for this machine's platform, both word sizes), where the clients' download panel fetches it.
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace freightctl {

// Publishes installer under each model's names in serve_dir/syslog/; the names written, or nullopt
// (and the reason in *error) when the key is malformed or a file cannot be read or written.
std::optional<std::vector<std::string>> PublishAssistantInstallers(const std::string& private_key_hex,
                                                                   const std::filesystem::path& installer,
                                                                   const std::filesystem::path& serve_dir,
                                                                   std::string* error);

// Runs "assistant-publish --key FILE --file PATH --serve DIR"; the exit code, or -1 for another
// command.
int RunAssistantCommand(const std::string& command, const std::map<std::string, std::string>& options,
                        std::ostream& out, std::ostream& err);

}  // namespace freightctl
