#pragma once
// Deployment values: where the service, web, update and report hosts are, link addresses and
// the program's keys. Each has a compiled default; one INI file named by the environment
// variable VOVUZOZO_DEPLOYMENT overrides any of them. No key is written anywhere else in code.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace deployment {

struct Settings {
  // [service]
  std::string servers;          // four IPv4 addresses separated by "|"
  std::string domain;           // the ten numbered host names are built on it
  std::string excluded_prefix;  // addresses starting with it are never used
  uint16_t port = 8010;         // SOTP over TCP
  uint16_t echo_port = 6299;    // UDP echo probes
  // [web]: update service, popup adverts, installers
  std::string web_host;
  uint16_t web_port = 8888;
  // [report]: crash report upload
  std::string report_host;
  uint16_t report_port = 80;
  // [keys]
  std::string store_password;     // the configuration store's page-codec password
  std::string transport_key;      // the 16-byte TEA key of the transport cipher
  std::string legacy_key;         // AES-128 key of the legacy login file (16 bytes)
  std::string update_public_key;  // Ed25519 public key of signed releases, 64 hex digits
  // [links]: web-link menu items and portal addresses, by name
  std::map<std::string, std::string> links;
};

// The compiled defaults.
Settings Defaults();

struct LoadResult {
  Settings settings;
  std::vector<std::string> warnings;  // unknown sections or keys (the value is ignored)
  std::string error;                  // empty on success; names the file, line and key
  bool ok() const { return error.empty(); }
};

// Defaults overridden by the INI text (named file_name in messages).
LoadResult LoadFromText(const std::string& ini_text, const std::string& file_name);
// Defaults overridden by the file; a missing file is an error.
LoadResult LoadFromFile(const std::filesystem::path& file);
// Defaults, overridden by the file named in VOVUZOZO_DEPLOYMENT when it is set.
LoadResult LoadFromEnvironment();

// The settings of this process: those given to Install(), else the environment's (loaded once;
// on an error the defaults). Safe to call from any thread once Install() has returned.
const Settings& Current();
void Install(const Settings& settings);

}  // namespace deployment
