// freightctl: drives a running freightd through its loopback admin endpoint.
#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "assistant_installers.h"
#include "client_folder.h"
#include "login_check.h"
#include "release_tools.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: freightctl --data DIR COMMAND [options]\n"
         "  sessions                                   one line per open session: account, watched city,\n"
         "                                             node; of every live node sharing the store\n"
         "  reports                                    one line per crash report: dump, size, its fields\n"
         "  report --name NAME --out FILE              saves the dump of the report the listing names NAME\n"
         "                                             (readable by the owner only)\n"
         "  report --delete NAME                       deletes the report the listing names NAME\n"
         "  publish --city C --text T [--type 1|2] [--from C] [--phone P] [--account A]\n"
         "  offline --account A --reason R             offline order (sign 15)\n"
         "  notice --title T --content C [--account A] service notice (sign 16), all sessions by default\n"
         "  kick --account A                           tells the account's sessions they were replaced\n"
         "  release --vercode N --url U [--name V] [--isimm 0|1]\n"
         "  adverts FILE                               a JSON array of popup adverts\n"
         "commands on a client's data folder (no running freightd needed):\n"
         "  client-accounts --client-data DIR          saved accounts, without passwords\n"
         "  client-dump --client-data DIR              the deciphered configuration store, passwords masked\n"
         "  client-save-login --client-data DIR --account A --password P [--auto 1]\n"
         "signed releases (no running freightd needed):\n"
         "  release-keygen --out DIR                   signing key pair; prints update_public_key\n"
         "  release-sign --key FILE --file PATH [--serve DIR]  writes PATH.sig; --serve DIR puts both in "
         "DIR/syslog\n"
         "  assistant-publish --key FILE --file PATH --serve DIR  signs a desk-phone assistant installer "
         "into "
         "DIR/syslog under every telephone model's name\n"
         "checking a service (no data folder needed):\n"
         "  login --account A --password P [--host H] [--port 8010] [--timeout 10]\n"
         "                                             logs in; prints the login's result code\n"
         "  -h, --help                                 this help\n"
         "  --version                                  the version\n";
}

// Every option some command reads (the help above); anything else is a mistyped option.
constexpr const char* kKnownOptions[] = {
    "data",    "city",    "text",  "type", "from",  "phone",       "account",  "reason", "title",
    "content", "vercode", "url",   "name", "isimm", "client-data", "password", "auto",   "out",
    "key",     "file",    "serve", "host", "port",  "timeout",     "delete",
};

// Only the option's name is checked, not whether the command uses it, so an option the command
// ignores passes silently.
bool KnownOption(const std::string& name) {
  for (const char* known : kKnownOptions) {
    if (name == known) return true;
  }
  return false;
}

// Exit status 2 marks a usage error, apart from 1 for a run that failed.
int UsageError(const std::string& message) {
  std::cerr << "freightctl: " << message << "\nTry 'freightctl --help' for more information.\n";
  return 2;
}

// A missing or unreadable file gives an empty string, which main takes as no running service.
std::string ReadFirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// A dump can carry what the crashed client held in memory: only its owner may read the copy.
bool WriteOwnerOnly(const std::string& file, const std::string& content) {
  // O_NOFOLLOW refuses a symbolic link at the path. The 0600 mode applies only when the file is
  // created, so fchmod also narrows a file that already existed.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = ::fchmod(fd, 0600) == 0;
  // write may take fewer bytes than asked. The loop continues from where it stopped, retries on
  // EINTR, and gives up on an error or on a write of zero bytes.
  for (size_t done = 0; written && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // A failed close is reported too, since it can mean the data did not reach the file.
  return ::close(fd) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, command, file;
  std::map<std::string, std::string> options;
  // --data goes to its own variable, and every other known option goes into the map under its name
  // without the dashes. The first bare word is the command, and any later bare word is the file,
  // the last one winning.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "freightctl " << VOVUZOZO_VERSION << "\n";
      return 0;
    }
    if (arg.rfind("--", 0) == 0) {
      if (!KnownOption(arg.substr(2))) return UsageError("unrecognized option '" + arg + "'");
      // Each --option takes the next argument as its value, even one that starts with dashes.
      if (i + 1 >= argc) return UsageError("option '" + arg + "' requires an argument");
      (arg == "--data" ? data : options[arg.substr(2)]) = argv[++i];
    } else if (command.empty()) {
      command = arg;
    } else {
      file = arg;
    }
  }
  // The local command groups are tried first. A negative result means the group does not own the
  // command, so only the remaining commands need --data and a running freightd.
  const int folder_result = freightctl::RunClientFolderCommand(command, options, std::cout, std::cerr);
  if (folder_result >= 0) return folder_result;
  const int release_result = freightctl::RunReleaseCommand(command, options, std::cout, std::cerr);
  if (release_result >= 0) return release_result;
  if (const int r = freightctl::RunAssistantCommand(command, options, std::cout, std::cerr); r >= 0) return r;
  const int login_result = freightctl::RunLoginCheckCommand(command, options, std::cout, std::cerr);
  if (login_result >= 0) return login_result;
  if (command.empty()) return UsageError("missing COMMAND");
  if (command != "sessions" && command != "reports" && command != "report" && command != "publish" &&
      command != "offline" && command != "notice" && command != "kick" && command != "release" &&
      command != "adverts") {
    return UsageError("unknown command '" + command + "'");
  }
  if (data.empty()) return UsageError("missing --data DIR");
  // report has two exclusive forms: --name with --out saves a dump, and --delete alone removes
  // one.
  const bool deleting_report = command == "report" && options.count("delete") > 0;
  if (command == "report" && !deleting_report && (options["name"].empty() || options["out"].empty()))
    return UsageError("report needs --name NAME and --out FILE, or --delete NAME");
  if (deleting_report && (options["delete"].empty() || options.count("name") > 0 || options.count("out") > 0))
    return UsageError("report --delete NAME takes no other option");
  // The running service is found through admin.token and admin.port in its data folder; a stopped
  // service has removed admin.port.
  const std::string token = ReadFirstLine(data + "/admin.token");
  const std::string port = ReadFirstLine(data + "/admin.port");
  if (token.empty() || port.empty()) {
    std::cerr << "freightctl: no running freightd found in " << data << "\n";
    return 1;
  }
  httplib::Client client("127.0.0.1", std::stoi(port));
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(30, 0);
  const httplib::Headers headers = {{"X-Admin-Token", token}};
  httplib::Params params(options.begin(), options.end());

  std::string body;
  if (command == "adverts") {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "freightctl: cannot read " << file << "\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
  }
  // deleting_report is tested before the plain report case, since both have the command report.
  // Commands without a route of their own post every option as form fields to /COMMAND; kick
  // --account A, for example, posts account=A to /kick.
  httplib::Result result =
      command == "sessions"  ? client.Get("/sessions", headers)
      : command == "reports" ? client.Get("/reports", headers)
      : deleting_report ? client.Post("/report/delete", headers, httplib::Params{{"name", options["delete"]}})
      : command == "report"  ? client.Get("/report", httplib::Params{{"name", options["name"]}}, headers)
      : command == "adverts" ? client.Post("/adverts", headers, body, "application/json")
                             : client.Post(("/" + command).c_str(), headers, params);
  if (!result) {
    std::cerr << "freightctl: freightd did not answer (" << httplib::to_string(result.error()) << ")\n";
    return 1;
  }
  // Only a successful download is written to the file. An error answer is printed like any other
  // answer and gives exit status 1.
  if (command == "report" && !deleting_report && result->status == 200) {
    if (!WriteOwnerOnly(options["out"], result->body)) {
      std::cerr << "freightctl: cannot write " << options["out"] << "\n";
      return 1;
    }
    std::cout << "saved " << result->body.size() << " bytes to " << options["out"] << "\n";
    return 0;
  }
  std::cout << result->body;
  return result->status == 200 ? 0 : 1;
}
