/*
 * Signs one installer file, then copies it into the serve folder's syslog directory. It uses two
 * names per telephone model, 64-bit and 32-bit for this machine's platform. Each copy sits next to
 * a ".sig" file holding that one signature. RunAssistantCommand reads the options and the key
 * file, calls PublishAssistantInstallers and turns its result into an exit code and printed names.
 */
#include "assistant_installers.h"

#include <fstream>

#include "maintenance/release_signature.h"
#include "phone_assistant/installer.h"

namespace freightctl {

std::optional<std::vector<std::string>> PublishAssistantInstallers(const std::string& private_key_hex,
                                                                   const std::filesystem::path& installer,
                                                                   const std::filesystem::path& serve_dir,
                                                                   std::string* error) {
  // The signature is made once, over the source file. Every copy written below is byte-identical,
  // so the one signature fits all of them.
  const std::optional<std::string> signature = maintenance::SignFile(private_key_hex, installer);
  if (!signature) {
    *error = "cannot sign " + installer.string() + " (malformed key or unreadable file)";
    return std::nullopt;
  }
  const std::filesystem::path syslog = serve_dir / "syslog";
  std::error_code ec;
  std::filesystem::create_directories(syslog, ec);
  std::vector<std::string> names;
  for (const phone_assistant::TelephoneModel& model : phone_assistant::kTelephoneModels) {
    for (const int bits : {64, 32}) {
      const std::optional<std::string> name =
          phone_assistant::InstallerFileName(model.text, phone_assistant::MachineName(), bits);
      // Stops at the first model without a name. Files already written for earlier models stay in
      // place.
      if (!name) {
        *error = "this machine's platform has no installer name";
        return std::nullopt;
      }
      const std::string& file = *name;
      std::filesystem::copy_file(installer, syslog / file, std::filesystem::copy_options::overwrite_existing,
                                 ec);
      std::ofstream sig(syslog / (file + ".sig"), std::ios::binary);
      sig << *signature;
      // One check covers both the copy (ec) and the signature stream, so either failure ends the
      // whole publish.
      if (ec || !sig) {
        *error = "cannot write " + (syslog / file).string();
        return std::nullopt;
      }
      names.push_back(file);
    }
  }
  return names;
}

int RunAssistantCommand(const std::string& command, const std::map<std::string, std::string>& options,
                        std::ostream& out, std::ostream& err) {
  // -1 means the command is not this one; nothing is read or written.
  if (command != "assistant-publish") return -1;
  auto option = [&](const char* name) {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  };
  const std::string key_file = option("key");
  const std::string file = option("file");
  const std::string serve = option("serve");
  if (key_file.empty() || file.empty() || serve.empty()) {
    err << "freightctl: assistant-publish needs --key FILE --file PATH --serve DIR\n";
    return 2;
  }
  std::ifstream key_in(key_file);
  std::string key;
  // Only the first line of the key file is taken as the hex key. A file that cannot be opened
  // leaves key empty and is not reported here.
  std::getline(key_in, key);
  std::string error;
  const auto names = PublishAssistantInstallers(key, file, serve, &error);
  if (!names) {
    err << "freightctl: " << error << "\n";
    return 1;
  }
  for (const std::string& name : *names) out << "published syslog/" << name << "\n";
  return 0;
}

}  // namespace freightctl
