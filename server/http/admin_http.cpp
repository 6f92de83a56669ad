/*
 * Serves the loopback admin interface. Start makes a fresh token, installs the routes and binds
 * the port, and only once the bind succeeds writes the token and port files and starts the
 * listening thread. A pre-routing check answers 403 to every request whose X-Admin-Token header
 * differs from the token, so no route handler runs for it. The handlers pass report, session,
 * publishing and push requests to ServiceOperations, and write release.json and adverts.json
 * through OperatorFiles. Stop, also run by the destructor, stops the server and joins its thread.
 */
#include "http/admin_http.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "http/listening_thread.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace freightd {
namespace {

// A parse failure and a thrown exception both give nothing, so callers handle only one kind of bad
// input.
std::optional<Json::Value> ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return std::nullopt;
  } catch (const std::exception&) {  // the reader throws past its nesting limit
    return std::nullopt;
  }
  return value;
}

// 32 hex digits, each from the low four bits of one random_device draw, so 128 random bits in all;
// each Start makes a new token, which replaces the one in admin.token.
std::string NewToken() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 32; ++i) token += kHex[random() & 15];
  return token;
}

// Compares every byte of the shorter string without stopping early, and a length mismatch sets the
// difference from the start: "ab" against "abc" gives 1, and so does an empty header against the
// 32-digit token.
bool SameToken(const std::string& a, const std::string& b) {
  unsigned char difference = a.size() != b.size();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// Only the owner of the data folder may read the token.
void WriteToken(const std::filesystem::path& token_file, const std::string& token) {
  // O_TRUNC drops any older token; the 0600 mode applies only when the file is created, so the
  // fchmod below narrows an existing file too.
  const int fd = ::open(token_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + token_file.string());
  ::fchmod(fd, 0600);
  const std::string line = token + "\n";
  // A short write counts as a failure, just like an error.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + token_file.string());
}

}  // namespace

AdminHttp::AdminHttp(const ServiceConfig& config, ServiceOperations& service, OperatorFiles& files)
    : config_(config), service_(service), files_(files) {}

AdminHttp::~AdminHttp() {
  Stop();
}

// The bind comes before the files are written, so a port in use throws before this start writes
// any token or port file.
uint16_t AdminHttp::Start() {
  server_ = std::make_unique<httplib::Server>();
  const std::string token = NewToken();
  Route(token);
  const uint16_t port = BindServer(*server_, "127.0.0.1", config_.admin_port, "the admin endpoint");
  WriteToken(config_.data_dir / "admin.token", token);
  files_.Write("admin.port", std::to_string(port) + "\n");
  ListenOnThread(*server_, thread_);
  return port;
}

void AdminHttp::Stop() {
  StopListening(server_.get(), thread_);
}

void AdminHttp::Route(const std::string& token) {
  auto& server = *server_;
  // The token is captured by value, and the check runs before routing, so it covers every path,
  // unknown ones included.
  server.set_pre_routing_handler([token](const httplib::Request& request, httplib::Response& response) {
    if (!SameToken(request.get_header_value("X-Admin-Token"), token)) {
      response.status = 403;
      response.set_content("forbidden\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Get("/reports", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(service_.ReportsText(), "text/plain; charset=utf-8");
  });
  // One report's dump, by the name the listing gives it.
  server.Get("/report", [this](const httplib::Request& request, httplib::Response& response) {
    // Takes a name as the /reports listing prints it; any name ReportNamed does not resolve gives
    // 404.
    auto report = service_.ReportNamed(request.get_param_value("name"));
    if (!report) {
      response.status = 404;
      response.set_content("no such report\n", "text/plain");
      return;
    }
    response.set_content(report->dump, "application/octet-stream");
  });
  server.Post("/report/delete", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.get_param_value("name");
    if (!service_.DeleteReportNamed(name)) {
      response.status = 404;
      response.set_content("no such report\n", "text/plain");
      return;
    }
    response.set_content("deleted " + name + "\n", "text/plain");
  });
  server.Get("/sessions", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(service_.SessionsText(), "text/plain; charset=utf-8");
  });
  server.Post("/publish", [this](const httplib::Request& request, httplib::Response& response) {
    OperatorNotice n;
    n.account = request.get_param_value("account");
    // Vehicle only when the parameter equals the decimal form of kNoticeVehicle; any other value,
    // or none, makes a freight notice.
    n.type = request.get_param_value("type") == std::to_string(sotp::kNoticeVehicle) ? sotp::kNoticeVehicle
                                                                                     : sotp::kNoticeFreight;
    n.to_city = request.get_param_value("city");
    if (request.has_param("from")) n.from_city = request.get_param_value("from");
    n.text = request.get_param_value("text");
    if (request.has_param("phone")) n.phone = request.get_param_value("phone");
    const int64_t id = service_.Publish(n);
    // Publish returns 0 for a refused notice; any other value is the new notice's id.
    if (id == 0) {
      response.status = 400;
      response.set_content("unknown city or account, or empty text\n", "text/plain");
      return;
    }
    response.set_content(std::to_string(id) + "\n", "text/plain");
  });
  // Makes one handler per push kind: it hands Push the account, the sign, the parameters `make`
  // builds from the request and the logout flag, and answers with the count Push returns.
  auto push = [this](int32_t sign, bool logout,
                     std::function<sotp::zavParameterMap(const httplib::Request&)> make) {
    return [this, sign, logout, make](const httplib::Request& request, httplib::Response& response) {
      const int count = service_.Push(request.get_param_value("account"), sign, make(request), logout);
      response.set_content(std::to_string(count) + "\n", "text/plain");
    };
  };
  server.Post("/offline", push(sotp::kSignOfflineOrder, false, [](const httplib::Request& request) {
                sotp::zavParameterMap p;
                p.Insert(sotp::zavParameter::Text(sotp::wire::kReason, request.get_param_value("reason")));
                return p;
              }));
  server.Post("/notice", push(sotp::kSignServiceNotice, false, [](const httplib::Request& request) {
                sotp::zavParameterMap p;
                p.Insert(sotp::zavParameter::Text(sotp::wire::kTitle, request.get_param_value("title")));
                p.Insert(sotp::zavParameter::Text(sotp::wire::kContent, request.get_param_value("content")));
                return p;
              }));
  server.Post("/kick",
              push(sotp::kSignKicked, true, [](const httplib::Request&) { return sotp::zavParameterMap(); }));
  server.Post("/release", [this](const httplib::Request& request, httplib::Response& response) {
    Json::Value release;
    // std::stoi throws when the text does not start with a number or is out of int range; both
    // answer 400 before anything is written.
    try {
      release["VerCode"] = std::stoi(request.get_param_value("vercode"));
      release["isimm"] = request.has_param("isimm") ? std::stoi(request.get_param_value("isimm")) : 0;
    } catch (const std::exception&) {
      response.status = 400;
      response.set_content("vercode and isimm must be numbers\n", "text/plain");
      return;
    }
    release["url"] = request.get_param_value("url");
    release["VerName"] = request.get_param_value("name");
    files_.Write("release.json", CompactJson(release));
    response.set_content("OK\n", "text/plain");
  });
  server.Post("/adverts", [this](const httplib::Request& request, httplib::Response& response) {
    const auto adverts = ParseJson(request.body);
    // Only an array is accepted, and it is stored rewritten on one line, so the body's own layout
    // is not kept.
    if (!adverts || !adverts->isArray()) {
      response.status = 400;
      response.set_content("a JSON array of adverts expected\n", "text/plain");
      return;
    }
    files_.Write("adverts.json", CompactJson(*adverts));
    response.set_content("OK\n", "text/plain");
  });
}

}  // namespace freightd
