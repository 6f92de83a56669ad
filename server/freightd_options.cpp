/*
 * Turns freightd's command line into FreightdOptions: the action to take, the ServiceConfig for a
 * run, and the text to print otherwise. Each value is checked as it is read, and the first bad one
 * ends parsing with a usage-error result. FinishWithoutRunning prints that result's text to
 * stderr. Help and version end parsing at once with their text meant for stdout. Only a run needs
 * --data, which is checked once every argument has been read.
 */
#include "freightd_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "demo_data.h"

namespace freightd {
namespace {

// Nothing builds this text from the parser, so an option added below must also be described here.
constexpr char kHelp[] =
    "Usage: freightd --data DIR [OPTION]...\n"
    "The reference freight-information service: SOTP/2.0 sessions over TCP, UDP echo answers,\n"
    "the public HTTP endpoints and a loopback admin endpoint for freightctl.\n"
    "\n"
    "  --data DIR          data folder (store, admin token and port); created when missing\n"
    "  --listen ADDR       address to listen on (default 0.0.0.0)\n"
    "  --port N            SOTP port over TCP (default 8010; 0 picks a free port)\n"
    "  --echo-port N       UDP echo port (default 6299)\n"
    "  --http-port N       HTTP port (default 8888)\n"
    "  --admin-port N      loopback admin port (default 0: a free port, written to DIR/admin.port)\n"
    "  --seed N            seed of the demo data of a fresh store (default 1)\n"
    "  --simulate RATE     live demo notices per second (default 0)\n"
    "  --simulate-city CITY  send them all to this city, by name or area code (北京, 010);\n"
    "                      default: a random city each\n"
    "  --simulate-after S  start them S seconds after the service (default 0)\n"
    "  --simulate-for S    stop them after S seconds (default 0: they go on)\n"
    "  --store URL         keep accounts and notices in PostgreSQL (postgresql://USER@HOST:PORT/DB)\n"
    "                      instead of DIR/freightd.db\n"
    "  --demo-adverts      answer the popup-advert query and the web advert pages with\n"
    "                      the demo adverts\n"
    "  --bus URL           share live pushes with the other nodes on this NATS server\n"
    "                      (nats://HOST:PORT; default: none, this node's sessions only)\n"
    "  --node NAME         this node's name in the session listings of the nodes sharing the\n"
    "                      store (default: the host name, ':' and the SOTP port)\n"
    "\n"
    "Limits (see the Limits table of the documentation for the others):\n"
    "  --max-connections N            SOTP connections in total (default 4096)\n"
    "  --max-connections-per-address N  SOTP connections from one address (default 64)\n"
    "  --login-deadline SECONDS       a new SOTP connection must log in within (default 30)\n"
    "  --http-connections-per-address N  HTTP connections from one address (default 16)\n"
    "  --reports-per-address N        crash-report uploads per address and day (default 16)\n"
    "  --report-retention-days N      crash reports kept this many days; 0: kept (default 30)\n"
    "\n"
    "  -h, --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Prints the ports it listens on, then runs until SIGINT or SIGTERM.\n";

// The config is left empty because a usage error never runs the service.
FreightdOptions UsageError(const std::string& message) {
  return {FreightdAction::kUsageError,
          {},
          "freightd: " + message + "\nTry 'freightd --help' for more information.\n"};
}

bool ParsePort(const std::string& text, uint16_t* port) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // end must reach the end of the string, so "80x" or "" is refused. Port 0 is accepted.
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

bool ParseSeed(const std::string& text, uint32_t* seed) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // strtoull accepts a minus sign and negates the value, so a leading '-' is refused outright. A
  // value above UINT32_MAX is refused instead of being truncated.
  if (text.empty() || *end != '\0' || text[0] == '-' || value > UINT32_MAX) return false;
  *seed = static_cast<uint32_t>(value);
  return true;
}

bool ParseRate(const std::string& text, double* rate) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The range test is written negated so that NaN, for which both comparisons are false, is
  // refused along with negatives and values above 100000.
  if (text.empty() || *end != '\0' || !(value >= 0 && value <= 100000)) return false;
  *rate = value;
  return true;
}

// A whole number within [0, max].
template <typename T>
bool ParseCount(const std::string& text, T* count, unsigned long long max = 1000000000ULL) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || text[0] == '-' || value > max) return false;
  *count = static_cast<T>(value);
  return true;
}

// One line of at most 255 bytes without control characters: it is a column of the session listing.
bool ParseNodeName(const std::string& text, std::string* name) {
  if (text.empty() || text.size() > 255) return false;
  // DEL is refused along with the bytes below 0x20. Bytes above 0x7f, as in UTF-8 names, pass.
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return false;
  *name = text;
  return true;
}

}  // namespace

FreightdOptions ParseFreightdOptions(int argc, const char* const* argv) {
  FreightdOptions options;
  ServiceConfig& config = options.config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // These return at once, so the arguments after them are not checked; a bad argument before
    // them has already returned its error.
    if (arg == "-h" || arg == "--help") return {FreightdAction::kHelp, {}, kHelp};
    if (arg == "--version")
      return {FreightdAction::kVersion, {}, std::string("freightd ") + VOVUZOZO_VERSION + "\n"};
    // The only option that takes no value.
    if (arg == "--demo-adverts") {
      config.demo_adverts = true;
      continue;
    }
    const bool takes_value = arg == "--data" || arg == "--listen" || arg == "--port" ||
                             arg == "--echo-port" || arg == "--http-port" || arg == "--admin-port" ||
                             arg == "--seed" || arg == "--simulate" || arg == "--simulate-city" ||
                             arg == "--simulate-after" || arg == "--simulate-for" || arg == "--store" ||
                             arg == "--bus" || arg == "--node" || arg == "--max-connections" ||
                             arg == "--max-connections-per-address" || arg == "--login-deadline" ||
                             arg == "--http-connections-per-address" || arg == "--reports-per-address" ||
                             arg == "--report-retention-days";
    if (!takes_value) {
      return UsageError(arg.starts_with('-') ? "unrecognized option '" + arg + "'"
                                             : "unexpected argument '" + arg + "'");
    }
    // The value is always the next argument, even when it starts with '-'.
    if (i + 1 >= argc) return UsageError("option '" + arg + "' requires an argument");
    const std::string value = argv[++i];
    bool ok = true;
    if (arg == "--data") {
      config.data_dir = value;
      ok = !value.empty();
    } else if (arg == "--listen") {
      config.listen_address = value;
      ok = !value.empty();
    } else if (arg == "--port") {
      ok = ParsePort(value, &config.port);
    } else if (arg == "--echo-port") {
      ok = ParsePort(value, &config.echo_port);
    } else if (arg == "--http-port") {
      ok = ParsePort(value, &config.http_port);
    } else if (arg == "--admin-port") {
      ok = ParsePort(value, &config.admin_port);
    } else if (arg == "--seed") {
      ok = ParseSeed(value, &config.seed);
    } else if (arg == "--store") {
      config.store = value;
      ok = !value.empty();
    } else if (arg == "--node") {
      ok = ParseNodeName(value, &config.node_name);
    } else if (arg == "--max-connections") {
      ok = ParseCount(value, &config.limits.connections.max_connections) &&
           config.limits.connections.max_connections > 0;
    } else if (arg == "--max-connections-per-address") {
      ok = ParseCount(value, &config.limits.connections.max_connections_per_address) &&
           config.limits.connections.max_connections_per_address > 0;
    } else if (arg == "--login-deadline") {
      // The value is parsed into a local int so it can be stored as a duration; 86400 caps it at
      // one day.
      int seconds = 0;
      ok = ParseCount(value, &seconds, 86400) && seconds > 0;
      config.limits.connections.login_deadline = std::chrono::seconds(seconds);
    } else if (arg == "--http-connections-per-address") {
      ok = ParseCount(value, &config.limits.http.max_connections_per_address) &&
           config.limits.http.max_connections_per_address > 0;
    } else if (arg == "--reports-per-address") {
      ok = ParseCount(value, &config.limits.reports.uploads_per_address_per_day);
    } else if (arg == "--report-retention-days") {
      // 0 is accepted and, per the help, keeps the reports; the cap is 36500 days.
      ok = ParseCount(value, &config.limits.reports.retention_days, 36500);
    } else if (arg == "--simulate-city") {
      // The city is checked here and stored as its area code without the leading zero, so "010"
      // stores 10; Start looks it up again from that code.
      const City* city = FindDemoCity(value);
      ok = city != nullptr;
      if (ok) config.simulate_city = city->code;
    } else if (arg == "--simulate-after") {
      ok = ParseCount(value, &config.simulate_after_s, 86400);
    } else if (arg == "--simulate-for") {
      ok = ParseCount(value, &config.simulate_for_s, 86400);
    } else if (arg == "--bus") {
      config.bus_url = value;
      ok = value.starts_with("nats://");
    } else {
      // The one value-taking option left for this branch is --simulate.
      ok = ParseRate(value, &config.simulate_rate);
    }
    if (!ok) return UsageError("invalid value '" + value + "' for '" + arg + "'");
  }
  // This is checked after the loop, so --help and --version need no data folder.
  if (config.data_dir.empty()) return UsageError("missing --data DIR");
  return options;
}

int FinishWithoutRunning(const FreightdOptions& options) {
  const bool error = options.action == FreightdAction::kUsageError;
  // Help and version go to stdout with status 0; a usage error goes to stderr with the usage-error
  // status.
  std::fputs(options.text.c_str(), error ? stderr : stdout);
  return error ? kUsageErrorStatus : 0;
}

}  // namespace freightd
