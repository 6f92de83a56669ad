/*
 * Builds a Settings from the compiled defaults, then applies INI entries through a table that maps
 * each known section and key to a setter that checks and stores the value. Loading stops at the
 * first parse or setter error; unknown sections or keys only add warnings, and any key under
 * [links] is taken as is. Current() loads once into a process-wide object guarded by a mutex, and
 * Install() replaces it while keeping earlier objects alive so references handed out stay valid.
 */
#include "deployment/settings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

#include "deployment/ini.h"

namespace deployment {
namespace {

using Setter = std::function<std::string(Settings&, const std::string&)>;  // "" or an error

// One row of the key table: the section and key an entry must match exactly, and the setter that
// checks its value.
struct Key {
  const char* section;
  const char* name;
  Setter set;
};

// Any value, empty included, is stored unchanged.
Setter Text(std::string Settings::*field) {
  return [field](Settings& s, const std::string& v) {
    s.*field = v;
    return std::string();
  };
}

Setter Port(uint16_t Settings::*field) {
  return [field](Settings& s, const std::string& v) -> std::string {
    char* end = nullptr;
    // The whole value must be digits strtol consumes: "8080" is stored, "80x" leaves end on 'x',
    // "0" or "70000" fall outside 1-65535; an empty value would leave end on its terminator, hence
    // the explicit empty test.
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || n < 1 || n > 65535) return "is not a port number (1-65535)";
    s.*field = static_cast<uint16_t>(n);
    return "";
  };
}

bool IsIpv4(const std::string& a) {
  int parts = 0;
  std::stringstream in(a);
  std::string piece;
  while (std::getline(in, piece, '.')) {
    if (piece.empty() || piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(piece) > 255) {
      return false;
    }
    ++parts;
  }
  // std::getline gives no piece after a trailing dot, so "1.2.3.4." counts four parts and only the
  // last-character test refuses it; an empty string stops at the count before back() is read.
  return parts == 4 && a.back() != '.';
}

std::string SetServers(Settings& s, const std::string& v) {
  std::stringstream in(v);
  std::string address;
  int count = 0;
  // "a||b" fails on its empty piece; an empty value yields no pieces at all, which the count check
  // refuses.
  while (std::getline(in, address, '|')) {
    if (!IsIpv4(address)) return "holds \"" + address + "\", which is not an IPv4 address";
    ++count;
  }
  if (count == 0) return "is empty";
  s.servers = v;
  return "";
}

// The length is counted in bytes of the value as it stands in the file.
std::string SetExactly16(std::string Settings::*field, Settings& s, const std::string& v) {
  if (v.size() != 16) return "must be exactly 16 bytes";
  s.*field = v;
  return "";
}

std::string SetPublicKey(Settings& s, const std::string& v) {
  // An empty value is accepted and clears the key; otherwise exactly 64 hex digits of either case.
  if (!v.empty() && (v.size() != 64 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)) {
    return "must be 64 hexadecimal digits (an Ed25519 public key)";
  }
  s.update_public_key = v;
  return "";
}

// Built once on first use as a function-local static and only read afterwards.
const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = {
      {"service", "servers", SetServers},
      {"service", "domain", Text(&Settings::domain)},
      {"service", "excluded_prefix", Text(&Settings::excluded_prefix)},
      {"service", "port", Port(&Settings::port)},
      {"service", "echo_port", Port(&Settings::echo_port)},
      {"web", "host", Text(&Settings::web_host)},
      {"web", "port", Port(&Settings::web_port)},
      {"report", "host", Text(&Settings::report_host)},
      {"report", "port", Port(&Settings::report_port)},
      {"keys", "store_password", Text(&Settings::store_password)},
      {"keys", "transport_key",
       [](Settings& s, const std::string& v) { return SetExactly16(&Settings::transport_key, s, v); }},
      {"keys", "legacy_key",
       [](Settings& s, const std::string& v) { return SetExactly16(&Settings::legacy_key, s, v); }},
      {"keys", "update_public_key", SetPublicKey},
  };
  return keys;
}

// Guards g_current and g_retired.
std::mutex g_mutex;
std::unique_ptr<Settings> g_current;
// Settings replaced by Install() stay alive: a thread may still hold a reference to them.
std::vector<std::unique_ptr<Settings>> g_retired;

}  // namespace

// Fields not set here keep their in-class initialisers, such as the ports.
Settings Defaults() {
  Settings s;
  // Documentation addresses (RFC 5737): a real deployment names its servers in the settings file.
  s.servers = "192.0.2.11|192.0.2.12|192.0.2.13|192.0.2.14";
  s.domain = "freight.example.net";
  s.excluded_prefix = "198.51.100.";
  s.web_host = "web.freight.example.net";
  s.report_host = "report.freight.example.net";
  s.store_password = "482605317";
  s.transport_key = "k3pxw7ra9,mqtzhe";
  s.legacy_key = ":::5274-19038462";
  s.update_public_key = "";
  s.links = {
      // The provider's portal, opened in a web tab; the client fills in who is logged in.
      {"portal",
       "http://www.freight.example.net/portal.aspx?uid=KT_USERID&account=KT_USERNAME&sid=KT_SESSIONID"},
      {"website", "http://www.freight.example.net/"},
      // The pages of the main window's web advert panels.
      {"webadleft", "http://www.freight.example.net/webad.aspx?pos=left"},
      {"webadright", "http://www.freight.example.net/webad.aspx?pos=right"},
      {"webadside", "http://www.freight.example.net/webad.aspx?pos=side"},
      // Web-link menu items of the main window, by item name.
      {"menu2_1", "http://www.freight.example.net/tools/traffic-violations"},
      {"menu2_2", "http://www.freight.example.net/tools/highway-routes"},
      {"menu2_3", "http://www.freight.example.net/tools/train-timetable"},
      {"menu2_4", "http://www.freight.example.net/tools/licence-plates"},
      {"menu2_5", "http://www.freight.example.net/tools/cranes"},
      {"menu2_6", "http://www.freight.example.net/tools/map"},
      {"menu2_7", "http://www.freight.example.net/tools/calendar"},
      {"menu2_8", "http://www.freight.example.net/tools/postal-codes"},
      {"menu2_9", "http://www.freight.example.net/tools/area-codes"},
      {"menu2_10", "http://www.freight.example.net/tools/weather"},
      {"menu2_11", "http://www.freight.example.net/tools/ip-lookup"},
      {"menu3_1", "http://www.freight.example.net/partners/logistics"},
      {"menu3_2", "http://www.freight.example.net/partners/identity-1"},
      {"menu3_3", "http://www.freight.example.net/partners/identity-2"},
      {"menu3_4", "http://www.freight.example.net/partners/credit"},
      {"menu4_1", "http://www.freight.example.net/"},
      {"menu4_2", "http://www.freight.example.net/"},
      {"menu5_1", "http://www.freight.example.net/partners/credit"},
      {"menu6_1", "http://www.freight.example.net/"},
      {"menu6_3", "http://www.freight.example.net/directory/used-vehicles"},
      {"menu6_4", "http://www.freight.example.net/directory/jobs"},
      {"menu6_5", "http://www.freight.example.net/address-book/login"},
      {"menu6_6", "http://www.freight.example.net/directory/"},
      {"menu6_7", "http://www.freight.example.net/downloads/assistant"},
      {"menu6_8", "http://www.freight.example.net/downloads/publisher"},
  };
  return s;
}

// Settings start from the defaults, so a key absent from the text keeps its default; on an error
// they may already hold entries applied before the failing one, which is why Current() uses the
// defaults when the result is not ok.
LoadResult LoadFromText(const std::string& ini_text, const std::string& file_name) {
  LoadResult result;
  result.settings = Defaults();
  IniParse parse = ParseIni(ini_text);
  if (!parse.errors.empty()) {
    result.error = file_name + ": " + parse.errors.front();
    return result;
  }
  for (const IniEntry& e : parse.entries) {
    const std::string where = file_name + ":" + std::to_string(e.line) + ": ";
    // Any key under [links] is taken without checks, adding a link name or replacing a default
    // one.
    if (e.section == "links") {
      result.settings.links[e.key] = e.value;
      continue;
    }
    const Key* match = nullptr;
    bool section_known = false;
    // The whole table is scanned so that a known section with an unknown key can be told apart
    // from an unknown section in the warning.
    for (const Key& k : Keys()) {
      if (e.section == k.section) section_known = true;
      if (e.section == k.section && e.key == k.name) match = &k;
    }
    if (!match) {
      result.warnings.push_back(where + (section_known ? "unknown key [" + e.section + "] " + e.key
                                                       : "unknown section [" + e.section + "]"));
      continue;
    }
    std::string problem = match->set(result.settings, e.value);
    if (!problem.empty()) {
      result.error = where + "[" + e.section + "] " + e.key + " " + problem;
      return result;
    }
  }
  return result;
}

LoadResult LoadFromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened still yields the defaults, marked with an error.
  if (!in) {
    LoadResult r;
    r.settings = Defaults();
    r.error = file.string() + ": cannot read the deployment settings file";
    return r;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return LoadFromText(buffer.str(), file.string());
}

LoadResult LoadFromEnvironment() {
  const char* path = std::getenv("VOVUZOZO_DEPLOYMENT");
  // An unset or empty variable gives the defaults with no error and no warnings.
  if (!path || !*path) {
    LoadResult r;
    r.settings = Defaults();
    return r;
  }
  return LoadFromFile(path);
}

const Settings& Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only the first call loads; later calls return the same object until Install replaces it.
  if (!g_current) {
    LoadResult r = LoadFromEnvironment();
    g_current = std::make_unique<Settings>(r.ok() ? r.settings : Defaults());
  }
  return *g_current;
}

void Install(const Settings& settings) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Each Install adds one retired object that lives until the process ends.
  if (g_current) g_retired.push_back(std::move(g_current));
  g_current = std::make_unique<Settings>(settings);
}

}  // namespace deployment
