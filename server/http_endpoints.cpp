// The public web endpoints (update, popup adverts, installers, crash reports) and the loopback
// admin endpoint that freightctl drives.
#include <fcntl.h>
#include <httplib.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "crash_reports.h"
#include "demo_adverts.h"
#include "net/guarded_http_server.h"
#include "portal_page.h"
#include "service_impl.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"
#include "web_advert_pages.h"

namespace freightd {
namespace {

// Served by /Update.aspx whenever release.json cannot be opened; it has the same keys that
// /release writes.
constexpr const char* kDefaultRelease = "{\"VerCode\":36,\"url\":\"\",\"isimm\":0,\"VerName\":\"1.0.3.5\"}";

// Copies the whole stream through rdbuf. The fallback is used only when opening fails, so an
// existing empty file gives an empty string.
std::string ReadFile(const std::filesystem::path& file, const std::string& fallback) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fallback;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside and renamed, so a reader never sees half a file.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& content) {
  const auto temporary = file.string() + ".new";
  {
    // The inner block closes and flushes the stream before the rename makes its bytes visible
    // under the real name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // Replaces the target in one step within the same folder; std::filesystem::rename throws
  // filesystem_error on failure. The route handlers that call this hold files_mutex_, so they
  // never share the ".new" name at once.
  std::filesystem::rename(temporary, file);
}

// A plain file name: letters, digits, '.', '-', '_', not starting with '.'.
bool IsPlainFileName(const std::string& name) {
  // The leading '.' rule rejects ".", ".." and hidden files. With '/' not allowed either,
  // "crash.log" passes while "../x" fails and the path stays inside syslog.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '.' || ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<Json::Value> ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  try {
    // A failed parse gives nullopt; the reader's error text is discarded.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return std::nullopt;
  } catch (const std::exception&) {  // the reader throws past its nesting limit
    return std::nullopt;
  }
  return value;
}

std::string ToJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["emitUTF8"] = true;
  // An empty indentation gives compact single-line output.
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

std::string NewToken() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each of the 32 hex digits takes the low 4 bits of one random_device draw, 128 bits in all. A
  // new token is made on every StartAdmin.
  for (int i = 0; i < 32; ++i) token += kHex[random() & 15];
  return token;
}

bool SameToken(const std::string& a, const std::string& b) {
  // Starts at 1 when the lengths differ. For example, "ab" against "abc" is refused even though
  // their common prefix matches.
  unsigned char difference = a.size() != b.size();
  // Walks the whole common prefix without stopping at the first mismatch, OR-ing each XOR into the
  // result.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// System clock milliseconds since the Unix epoch; they feed received_ms and DayOf.
int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The body length a request announces; 0 when it announces none (or nonsense).
int64_t AnnouncedLength(const httplib::Request& request) {
  const std::string text = request.get_header_value("Content-Length");
  int64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // "123" gives 123. "12x" fails the end check and "" fails the parse, so both give 0; "-5" parses
  // but is not positive, so it gives 0 too.
  return error == std::errc() && end == text.data() + text.size() && length > 0 ? length : 0;
}

void StartListening(httplib::Server& server, std::thread& thread) {
  // The server must already be bound, because listen_after_bind only serves. The lambda keeps a
  // reference, so the server must outlive the thread.
  thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void FreightService::Impl::StartHttp() {
  // The guarded server applies config_.limits.http to every connection of this endpoint.
  http_ = std::make_unique<GuardedHttpServer>(config_.limits.http);
  auto& server = *http_;
  const auto data = config_.data_dir;
  // The syslog route below serves from this folder, so it is created before serving starts.
  std::filesystem::create_directories(data / "syslog");
  // Bodies beyond max_upload_bytes are refused by the HTTP library.
  server.set_payload_max_length(config_.limits.reports.max_upload_bytes);
  // An upload over the address's daily quota is refused before its body is read.
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (request.method != "POST" || request.path != "/report.ashx")
      return httplib::Server::HandlerResponse::Unhandled;
    // With no Content-Length, one upload is charged but 0 bytes; the bytes that actually arrive
    // are charged later in the handler.
    const int64_t announced = AnnouncedLength(request);
    bool allowed;
    {
      std::lock_guard lock(quota_mutex_);
      // The clock is read under the lock, but the day only changes which table is kept.
      allowed = report_quota_.TryCharge(request.remote_addr, 1, announced, DayOf(WallClockMs()));
    }
    if (allowed) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 429;
    response.set_content("daily report quota of this address used up\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  // files_mutex_ keeps this read apart from the admin routes' rewrites of release.json and
  // adverts.json.
  server.Get("/Update.aspx", [this, data](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(files_mutex_);
    response.set_content(ReadFile(data / "release.json", kDefaultRelease), "application/json; charset=utf-8");
  });
  // The operator's adverts.json, else the demo's adverts when asked for, else none.
  const std::string default_adverts = config_.demo_adverts ? ToJson(DemoAdverts()) : "[]";
  server.Get("/loginpopupad.aspx", [this, data, default_adverts](const httplib::Request&,
                                                                 httplib::Response& response) {
    std::lock_guard lock(files_mutex_);
    response.set_content(ReadFile(data / "adverts.json", default_adverts), "application/json; charset=utf-8");
  });
  server.Get(R"(/syslog/([^/]+))", [data](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    // The path is built before the name check, but it is used only after IsPlainFileName passes.
    const auto file = data / "syslog" / name;
    // is_regular_file also turns away directories and missing files with 404.
    if (!IsPlainFileName(name) || !std::filesystem::is_regular_file(file)) {
      response.status = 404;
      return;
    }
    // If the file disappears between the check and the read, the empty fallback is served with
    // status 200.
    response.set_content(ReadFile(file, ""), "application/octet-stream");
  });
  ServePortal(server);
  ServeWebAdverts(server, data, config_.demo_adverts);
  // A crash report: each file of the upload kept in the store with the upload's text fields.
  server.Post("/report.ashx", [this](const httplib::Request& request, httplib::Response& response) {
    const int64_t received_ms = WallClockMs();
    {
      std::lock_guard lock(quota_mutex_);
      // Example: 1000 bytes announced and 1500 received charges another 500 bytes. A shorter body
      // gives a negative difference, which ChargeAfter ignores, so the announced amount stays
      // charged.
      report_quota_.ChargeAfter(request.remote_addr,
                                static_cast<int64_t>(request.body.size()) - AnnouncedLength(request),
                                DayOf(received_ms));
    }
    // A body that is not multipart yields no reports and ends in the 400 below.
    auto reports =
        request.is_multipart_form_data() ? ReportsOfUpload(request, received_ms) : std::vector<CrashReport>();
    if (reports.empty()) {
      response.status = 400;
      response.set_content("multipart report with a file expected", "text/plain");
      return;
    }
    try {
      // The store and the registry are touched only from the service loop. An exception that
      // reaches this catch ends in 500, and no OK is sent.
      OnLoop([this, &reports] {
        for (auto& report : reports) {
          // Every report is stamped with this node before it is stored.
          report.node = registry_->node();
          store_->AddReport(report);
        }
      });
    } catch (const std::exception& e) {
      std::cerr << "freightd: a crash report could not be stored: " << e.what() << "\n";
      response.status = 500;
      response.set_content("report not stored", "text/plain");
      return;
    }
    response.set_content("OK", "text/plain");
  });

  const uint16_t port = config_.http_port;
  // Port 0 lets bind_to_any_port choose and return a free port. A fixed port maps bind_to_port's
  // bool to that port or -1.
  const int bound = port == 0 ? server.bind_to_any_port(config_.listen_address)
                              : (server.bind_to_port(config_.listen_address, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen for HTTP on port " + std::to_string(port));
  // Records the real port, so with http_port 0 and a system-chosen 40123, ports.http becomes
  // 40123.
  ports.http = static_cast<uint16_t>(bound);
  StartListening(server, http_thread_);
}

void FreightService::Impl::StartAdmin() {
  admin_ = std::make_unique<httplib::Server>();
  auto& server = *admin_;
  const auto data = config_.data_dir;
  // The token is fixed for this server's lifetime. The pre-routing check below runs before every
  // admin route, so a request without a matching X-Admin-Token header gets 403 and reaches no
  // handler.
  const std::string token = NewToken();

  server.set_pre_routing_handler([token](const httplib::Request& request, httplib::Response& response) {
    if (!SameToken(request.get_header_value("X-Admin-Token"), token)) {
      response.status = 403;
      response.set_content("forbidden\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Get("/reports", [this](const httplib::Request&, httplib::Response& response) {
    // Both the listing and its text are built on the service loop.
    response.set_content(OnLoop([this] { return ReportsText(store_->Reports()); }),
                         "text/plain; charset=utf-8");
  });
  // One report's dump, by the name the listing gives it.
  server.Get("/report", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.get_param_value("name");
    const auto id = ReportIdInName(name);
    auto report = id ? OnLoop([this, id] { return store_->ReportById(*id); }) : std::nullopt;
    // The name is rebuilt from the stored fields and must match exactly. A name with the right id
    // but a wrong time or file name gets 404.
    if (!report || ReportName(report->received_ms, report->id, report->file_name) != name) {
      response.status = 404;
      response.set_content("no such report\n", "text/plain");
      return;
    }
    response.set_content(report->dump, "application/octet-stream");
  });
  server.Post("/report/delete", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.get_param_value("name");
    const auto id = ReportIdInName(name);
    // The lookup, the name check and the deletion run in one loop call; && stops before
    // DeleteReport when the name does not match.
    const bool deleted = id && OnLoop([this, id, &name] {
                           auto report = store_->ReportById(*id);
                           return report &&
                                  ReportName(report->received_ms, report->id, report->file_name) == name &&
                                  store_->DeleteReport(*id);
                         });
    if (!deleted) {
      response.status = 404;
      response.set_content("no such report\n", "text/plain");
      return;
    }
    response.set_content("deleted " + name + "\n", "text/plain");
  });
  server.Get("/sessions", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(OnLoop([this] { return SessionsText(); }), "text/plain; charset=utf-8");
  });
  server.Post("/publish", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string publisher = request.get_param_value("account");
    const int64_t id = OnLoop([&] {
      // An empty account selects the default publisher; an unknown one gives 0 and the 400 below.
      auto account = publisher.empty() ? std::optional<Account>(DefaultPublisher()) : FindAccount(publisher);
      if (!account) return int64_t{0};
      Notice n;
      n.user_id = account->user_id;
      // Only the exact decimal text of kNoticeVehicle selects vehicle; any other value, or none,
      // means freight.
      n.type = request.get_param_value("type") == std::to_string(sotp::kNoticeVehicle) ? sotp::kNoticeVehicle
                                                                                       : sotp::kNoticeFreight;
      n.to_city = request.get_param_value("city");
      // has_param tells absent from empty: a missing "from" copies the city, but "from=" keeps an
      // empty origin. "phone" works the same way below.
      n.from_city = request.has_param("from") ? request.get_param_value("from") : n.to_city;
      n.message = request.get_param_value("text");
      n.phone = request.has_param("phone") ? request.get_param_value("phone") : account->mobile;
      // Checked after the account lookup; AdminPublish returning 0 also ends in the 400.
      if (n.message.empty()) return int64_t{0};
      return AdminPublish(n);
    });
    if (id == 0) {
      response.status = 400;
      response.set_content("unknown city or account, or empty text\n", "text/plain");
      return;
    }
    response.set_content(std::to_string(id) + "\n", "text/plain");
  });
  // Builds a handler for one push kind. The parameters are made from the request outside the loop,
  // and only the sending runs on the loop.
  auto push = [this](int32_t sign, bool logout,
                     std::function<sotp::zavParameterMap(const httplib::Request&)> make) {
    return [this, sign, logout, make](const httplib::Request& request, httplib::Response& response) {
      const std::string account = request.get_param_value("account");
      const auto params = make(request);
      const int count = OnLoop([&] {
        // An empty account goes to PushToAll, which is not given the logout flag; only
        // PushToAccount receives it.
        return account.empty() ? PushToAll(sign, params) : PushToAccount(account, sign, params, logout);
      });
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
  // A kick carries no parameters and asks for logout.
  server.Post("/kick",
              push(sotp::kSignKicked, true, [](const httplib::Request&) { return sotp::zavParameterMap(); }));
  server.Post("/release", [this, data](const httplib::Request& request, httplib::Response& response) {
    Json::Value release;
    try {
      // std::stoi throws on non-numeric or out-of-range text, which gives the 400; a numeric
      // prefix such as "12abc" is read as 12.
      release["VerCode"] = std::stoi(request.get_param_value("vercode"));
      // A missing isimm is stored as 0.
      release["isimm"] = request.has_param("isimm") ? std::stoi(request.get_param_value("isimm")) : 0;
    } catch (const std::exception&) {
      response.status = 400;
      response.set_content("vercode and isimm must be numbers\n", "text/plain");
      return;
    }
    // url and VerName are stored as given, empty when absent.
    release["url"] = request.get_param_value("url");
    release["VerName"] = request.get_param_value("name");
    std::lock_guard lock(files_mutex_);
    // The whole file is replaced; /Update.aspx serves it from the next request on.
    WriteFileAtomically(data / "release.json", ToJson(release));
    response.set_content("OK\n", "text/plain");
  });
  server.Post("/adverts", [this, data](const httplib::Request& request, httplib::Response& response) {
    // The body must parse as a JSON array; its elements are not checked further.
    const auto adverts = ParseJson(request.body);
    if (!adverts || !adverts->isArray()) {
      response.status = 400;
      response.set_content("a JSON array of adverts expected\n", "text/plain");
      return;
    }
    std::lock_guard lock(files_mutex_);
    // Re-serialised with ToJson, so the stored file is compact whatever formatting the request
    // had.
    WriteFileAtomically(data / "adverts.json", ToJson(*adverts));
    response.set_content("OK\n", "text/plain");
  });

  const uint16_t port = config_.admin_port;
  // The admin endpoint binds only to the loopback address, with the same port-0 rule as the public
  // server.
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0)
    throw std::runtime_error("cannot listen for the admin endpoint on port " + std::to_string(port));
  ports.admin = static_cast<uint16_t>(bound);

  // Only the owner of the data folder may read the token.
  const auto token_file = data / "admin.token";
  // O_TRUNC reuses an existing token file. Mode 0600 applies only when the file is created, which
  // is why fchmod follows.
  const int fd = ::open(token_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + token_file.string());
  ::fchmod(fd, 0600);
  const std::string line = token + "\n";
  // A short write counts as failure, and StartAdmin then throws.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + token_file.string());
  // The port file is written only after the token file succeeds and before listening starts.
  WriteFileAtomically(data / "admin.port", std::to_string(bound) + "\n");
  // Listening starts last, after the token and port files are in place.
  StartListening(server, admin_thread_);
}

}  // namespace freightd
