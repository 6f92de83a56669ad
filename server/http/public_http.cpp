#include "http/public_http.h"

#include <httplib.h>
#include <malloc.h>

#include <charconv>
#include <exception>
#include <iostream>

#include "demo_adverts.h"
#include "http/crash_upload.h"
#include "http/listening_thread.h"
#include "http/portal_page.h"
#include "http/web_advert_pages.h"
#include "net/guarded_http_server.h"
#include "wall_clock.h"

namespace freightd {
namespace {

// Blocks from this size up are mapped on their own and go back to the system when freed. A dump
// read whole for a PostgreSQL store (up to 16 MiB) is such a block; left to the allocator's moving
// threshold it would end in a thread's heap and stay resident.
constexpr int kOwnMappingBytes = 1 << 20;

constexpr const char* kDefaultRelease = "{\"VerCode\":36,\"url\":\"\",\"isimm\":0,\"VerName\":\"1.0.3.5\"}";

// A plain file name: letters, digits, '.', '-', '_', not starting with '.'.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '.' || ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

void RefuseUnstored(httplib::Response& response) {
  response.status = 500;
  response.set_content("report not stored", "text/plain");
}

// The body length a request announces; 0 when it announces none (or nonsense).
int64_t AnnouncedLength(const httplib::Request& request) {
  const std::string text = request.get_header_value("Content-Length");
  int64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  return error == std::errc() && end == text.data() + text.size() && length > 0 ? length : 0;
}

}  // namespace

PublicHttp::PublicHttp(const ServiceConfig& config, ServiceOperations& service, OperatorFiles& files)
    : config_(config), service_(service), files_(files), report_quota_(config.limits.reports) {}

PublicHttp::~PublicHttp() {
  Stop();
}

uint16_t PublicHttp::Start() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  auto server = std::make_unique<GuardedHttpServer>(config_.limits.http);
  GuardedHttpServer& guarded = *server;
  server_ = std::move(server);
  std::filesystem::create_directories(config_.data_dir / "syslog");
  Route();
  const uint16_t port = BindServer(*server_, config_.listen_address, config_.http_port, "HTTP");
  if (!guarded.WidenAcceptQueue()) throw std::runtime_error("cannot widen the HTTP accept queue");
  ListenOnThread(*server_, thread_);
  return port;
}

void PublicHttp::Stop() {
  StopListening(server_.get(), thread_);
}

void PublicHttp::Route() {
  auto& server = *server_;
  const auto data = config_.data_dir;
  server.set_payload_max_length(config_.limits.reports.max_upload_bytes);
  // An upload over the address's daily quota is refused before its body is read.
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (request.method != "POST" || request.path != "/report.ashx")
      return httplib::Server::HandlerResponse::Unhandled;
    const int64_t announced = AnnouncedLength(request);
    bool allowed;
    {
      std::lock_guard lock(quota_mutex_);
      allowed = report_quota_.TryCharge(request.remote_addr, 1, announced, DayOf(WallClockMs()));
    }
    if (!allowed) {
      response.status = 429;
      response.set_content("daily report quota of this address used up\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    // An upload that announces more than the limit is refused before its body is read, too.
    if (announced > static_cast<int64_t>(config_.limits.reports.max_upload_bytes)) {
      response.status = 413;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Get("/Update.aspx", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(files_.Read("release.json", kDefaultRelease), "application/json; charset=utf-8");
  });
  // The operator's adverts.json, else the demo's adverts when asked for, else none.
  const std::string default_adverts = config_.demo_adverts ? CompactJson(DemoAdverts()) : "[]";
  server.Get(
      "/loginpopupad.aspx", [this, default_adverts](const httplib::Request&, httplib::Response& response) {
        response.set_content(files_.Read("adverts.json", default_adverts), "application/json; charset=utf-8");
      });
  server.Get(R"(/syslog/([^/]+))", [data](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    const auto file = data / "syslog" / name;
    if (!IsPlainFileName(name) || !std::filesystem::is_regular_file(file)) {
      response.status = 404;
      return;
    }
    response.set_content(ReadWholeFile(file, ""), "application/octet-stream");
  });
  ServePortal(server);
  ServeWebAdverts(server, data, config_.demo_adverts);
  // A crash report: each file of the upload kept in the store with the upload's text fields. The
  // body is taken as it arrives (see CrashUpload), never held whole.
  server.Post("/report.ashx", [this](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& read_body) {
    const int64_t received_ms = WallClockMs();
    CrashUpload upload(config_.data_dir, config_.limits.reports.max_upload_bytes);
    const auto receive = [&upload](const char* data, size_t size) { return upload.Receive(data, size); };
    const bool multipart = request.is_multipart_form_data();
    const bool whole =
        multipart
            ? read_body([&upload](const httplib::MultipartFormData& part) { return upload.StartPart(part); },
                        receive)
            : read_body(receive);
    if (!whole) {
      // Cut off, malformed (the HTTP server has answered 400), past the limit or not spooled.
      if (upload.TooLarge()) response.status = 413;
      if (upload.SpoolFailed()) RefuseUnstored(response);
      return;
    }
    {
      std::lock_guard lock(quota_mutex_);
      report_quota_.ChargeAfter(request.remote_addr, upload.BytesReceived() - AnnouncedLength(request),
                                DayOf(received_ms));
    }
    auto reports = multipart ? upload.Reports(received_ms) : std::vector<SpooledReport>();
    if (reports.empty()) {
      response.status = 400;
      response.set_content("multipart report with a file expected", "text/plain");
      return;
    }
    try {
      service_.StoreReports(std::move(reports));
    } catch (const std::exception& e) {
      std::cerr << "freightd: a crash report could not be stored: " << e.what() << "\n";
      RefuseUnstored(response);
      return;
    }
    response.set_content("OK", "text/plain");
  });
}

}  // namespace freightd
