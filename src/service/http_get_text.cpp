#include "service/http_get_text.h"
#include "service/http_cancellation.h"

#include <curl/curl.h>

#include <chrono>
#include <thread>

namespace service {
namespace {

struct Transfer {
  std::string body;
  bool headers_seen = false;
  bool cut = false;  // a zero byte was met: the rest of the body is dropped
  std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
};

size_t OnHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->headers_seen = true;
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (!transfer->cut) {
    const std::string_view chunk(data, length);
    const size_t zero = chunk.find('\0');
    transfer->body.append(chunk.substr(0, zero));
    transfer->cut = zero != std::string_view::npos;
  }
  // A long download yields as much time as it reads, so it never hogs a slow line.
  const auto now = std::chrono::steady_clock::now();
  const auto passed = now - transfer->mark;
  if (passed > std::chrono::milliseconds(50)) {
    std::this_thread::sleep_for(passed);
    transfer->mark = std::chrono::steady_clock::now();
  }
  return length;
}

long TickSeconds() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

}  // namespace

int HttpGetText(const std::string& url, std::string& result) {
  if (HttpRequestsCancelled()) return kHttpOpenFailed;
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return kHttpNoSession;

  Transfer transfer;
  const std::string agent = "Agent" + std::to_string(TickSeconds());
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: */*");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A peer that accepts and then stays silent must not hold the calling thread for ever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 32768L);
  // Quitting ends the request at once (libcurl asks several times a second, also while waiting).
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, +[](void*, curl_off_t a, curl_off_t b, curl_off_t c,
                                                       curl_off_t d) { return AbortWhenCancelled(nullptr, a, b, c, d); });

  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  if (code != CURLE_OK) {
    if (code == CURLE_FAILED_INIT || code == CURLE_OUT_OF_MEMORY) return kHttpNoSession;
    return transfer.headers_seen ? kHttpReadFailed : kHttpOpenFailed;
  }
  result = std::move(transfer.body);
  return kHttpOk;
}

}  // namespace service
