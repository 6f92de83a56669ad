/*
 * Carries out freightctl's two release commands. One makes a key pair and stores the private half
 * in a new file only its owner can read. The other signs a file with a stored key and can copy the
 * file and its signature into a data directory's syslog folder. Both read their arguments from the
 * option map, report through the given streams and return a process exit code: 2 for missing
 * arguments, 1 for a failure while working, 0 for success.
 */
#include "release_tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "maintenance/release_signature.h"
#include "text/split.h"

namespace freightctl {
namespace {

// An option that was not given reads as empty, and the commands treat empty as missing.
std::string Option(const std::map<std::string, std::string>& options, const std::string& name) {
  auto it = options.find(name);
  return it == options.end() ? std::string() : it->second;
}

// Writes the private key so that only its owner can read it.
bool WritePrivateKey(const std::filesystem::path& file, const std::string& hex) {
  // O_EXCL makes open fail when the file already exists, so an existing key is never overwritten.
  // Mode 0600 gives read and write to the owner only.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string line = hex + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // The descriptor is closed even after a short write. The result is true only when the write put
  // every byte out and the close succeeded.
  return ::close(fd) == 0 && ok;
}

}  // namespace

int RunReleaseCommand(const std::string& command, const std::map<std::string, std::string>& options,
                      std::ostream& out, std::ostream& err) {
  if (command == "release-keygen") {
    const std::string dir = Option(options, "out");
    if (dir.empty()) {
      err << "freightctl: release-keygen needs --out DIR\n";
      return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto pair = maintenance::GenerateReleaseKeyPair();
    const auto key_file = std::filesystem::path(dir) / "release.key";
    if (!WritePrivateKey(key_file, pair.private_key_hex)) {
      err << "freightctl: cannot write " << key_file.string() << " (it must not exist yet)\n";
      return 1;
    }
    out << "private key: " << key_file.string() << "\n"
        << "update_public_key=" << pair.public_key_hex << "\n";
    return 0;
  }
  // Any other command is left to the caller, which sees -1.
  if (command != "release-sign") return -1;
  const std::string key_file = Option(options, "key");
  const std::filesystem::path file = Option(options, "file");
  if (key_file.empty() || file.empty()) {
    err << "freightctl: release-sign needs --key FILE --file PATH\n";
    return 2;
  }
  std::ifstream key_in(key_file);
  std::string key;
  // Only the first line of the key file is read, then trimmed. This matches the single line that
  // WritePrivateKey writes.
  std::getline(key_in, key);
  const auto signature = maintenance::SignFile(text::Trim(key), file);
  if (!signature) {
    err << "freightctl: cannot sign " << file.string() << " with " << key_file << "\n";
    return 1;
  }
  // The signature goes beside the file under its name plus ".sig", for example "app.exe" gets
  // "app.exe.sig".
  const std::filesystem::path sig_file = file.string() + ".sig";
  std::ofstream(sig_file, std::ios::binary | std::ios::trunc) << *signature;
  out << "signature: " << sig_file.string() << "\n";
  if (const std::string data = Option(options, "serve"); !data.empty()) {
    const auto syslog = std::filesystem::path(data) / "syslog";
    std::error_code ec;
    std::filesystem::create_directories(syslog, ec);
    // The signature is copied only when the executable copied. Either failure leaves ec set and
    // ends the command with exit code 1.
    std::filesystem::copy_file(file, syslog / file.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) {
      std::filesystem::copy_file(sig_file, syslog / sig_file.filename(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ec) {
      err << "freightctl: cannot copy the release into " << syslog.string() << ": " << ec.message() << "\n";
      return 1;
    }
    out << "served as /syslog/" << file.filename().string()
        << " (and .sig); announce it with: freightctl --data " << data
        << " release --vercode N --url http://HOST:PORT/syslog/" << file.filename().string() << "\n";
  }
  return 0;
}

}  // namespace freightctl
