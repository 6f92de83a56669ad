/*
 * Runs one libcurl easy transfer per call: Perform fills a Transfer with the request, policy and
 * sink, hands its address to every callback, sets options from the policy and runs on the calling
 * thread. The callbacks record why they stopped the transfer in flags on the Transfer, and
 * OutcomeOf combines those flags with libcurl's result code into one Outcome.
 */
#include "http/http_client.h"

#include <curl/curl.h>

namespace http {
namespace {

// A static's initialiser runs once even when several threads call this first, so libcurl's global
// setup happens once per process.
void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Lives on Perform's stack and outlives every callback, since curl_easy_perform returns only after
// the transfer has ended.
struct Transfer {
  const Request* request = nullptr;
  const Policy* policy = nullptr;
  const BodySink* sink = nullptr;
  Result result;
  bool too_large = false;
  bool sink_failed = false;
  bool stopped = false;  // a callback of the request said stop
};

// Any header line, including a redirect's, marks that the host answered; OutcomeOf uses that mark
// to tell a broken-off answer from a failed connection.
size_t OnHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->result.headers_seen = true;
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  // Checked before the sink sees the piece, so at most body_limit bytes reach it: with a limit of
  // 10 and 8 bytes kept, a 4-byte piece is refused whole.
  if (transfer->result.received + length > transfer->policy->body_limit) {
    transfer->too_large = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  if (transfer->sink && *transfer->sink && !(*transfer->sink)(std::string_view(data, length))) {
    transfer->sink_failed = true;
    return 0;
  }
  transfer->result.received += length;
  return length;
}

size_t OnRead(char* to, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t used = transfer->request->read_body(to, size * count);
  // The largest size_t marks a stop; any other count is passed on to libcurl, where 0 ends the
  // body.
  if (used == kAbortUpload) {
    transfer->stopped = true;
    return CURL_READFUNC_ABORT;
  }
  return used;
}

int OnConnected(void* user, char*, char*, int, int) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->request->on_connected && !transfer->request->on_connected()) {
    transfer->stopped = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // The policy's cancellation is asked first and does not set stopped; either way libcurl ends
  // with CURLE_ABORTED_BY_CALLBACK.
  if (transfer->policy->cancelled && transfer->policy->cancelled()) return 1;
  if (transfer->request->on_progress &&
      !transfer->request->on_progress(static_cast<uint64_t>(now), static_cast<uint64_t>(total))) {
    transfer->stopped = true;
    return 1;
  }
  return 0;
}

Outcome OutcomeOf(CURLcode code, const Transfer& transfer) {
  // The flags come first because a refused body piece makes libcurl report a write error, which
  // would otherwise fall to the default case.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return Outcome::kTooLarge;
  if (transfer.sink_failed) return Outcome::kSinkFailed;
  switch (code) {
    case CURLE_OK:
      return Outcome::kOk;
    case CURLE_ABORTED_BY_CALLBACK:
      return Outcome::kCancelled;
    case CURLE_OPERATION_TIMEDOUT:
      return Outcome::kTimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
      return Outcome::kTooManyRedirects;
    case CURLE_HTTP_RETURNED_ERROR:
      return Outcome::kHttpError;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
      return Outcome::kNoSession;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The first address is the caller's; a scheme refused after an answer is a redirect's.
      return transfer.result.headers_seen ? Outcome::kRedirectRefused : Outcome::kBadAddress;
    default:
      break;
  }
  // After the listed codes, a stop asked by a request callback still counts as cancelled;
  // otherwise an answer that had begun counts as broken off, and none as not connected.
  if (transfer.stopped) return Outcome::kCancelled;
  return transfer.result.headers_seen ? Outcome::kBrokenOff : Outcome::kNotConnected;
}

}  // namespace

Result Perform(const Request& request, const Policy& policy, const BodySink& sink) {
  Transfer transfer;
  transfer.request = &request;
  transfer.policy = &policy;
  transfer.sink = &sink;
  if (policy.cancelled && policy.cancelled()) {
    transfer.result.outcome = Outcome::kCancelled;
    return transfer.result;
  }
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  // The result keeps its default outcome, kNoSession.
  if (curl == nullptr) return transfer.result;

  curl_slist* headers = nullptr;
  for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (!request.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, policy.max_redirects > 0 ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, policy.max_redirects);
  // libcurl then uses no signals for its timeouts, which it requires in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(policy.connect_deadline.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(policy.total_deadline.count()));
  // An announced length past the limit is refused before a byte is kept.
  if (policy.body_limit < static_cast<uint64_t>(std::numeric_limits<curl_off_t>::max())) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(policy.body_limit));
  }
  if (request.fail_on_http_error) curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (request.read_body) {
    // The body length is declared in advance as upload_size, so read_body must hand out exactly
    // that many bytes.
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.upload_size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
  }
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  // Progress callbacks are off in libcurl unless this is cleared; with them on, OnProgress also
  // runs while waiting, so cancellation is asked throughout.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.result.http_status);
  long os_error = 0;
  if (code != CURLE_OK && curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error) == CURLE_OK) {
    transfer.result.os_error = static_cast<int>(os_error);
  }
  transfer.result.outcome = OutcomeOf(code, transfer);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return transfer.result;
}

// "?" is reached only for a value outside the enumerators, since every one has a case.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kOk:
      return "ok";
    case Outcome::kNoSession:
      return "no session";
    case Outcome::kNotConnected:
      return "not connected";
    case Outcome::kBadAddress:
      return "bad address";
    case Outcome::kBrokenOff:
      return "broken off";
    case Outcome::kTooLarge:
      return "too large";
    case Outcome::kTimedOut:
      return "timed out";
    case Outcome::kRedirectRefused:
      return "redirect refused";
    case Outcome::kTooManyRedirects:
      return "too many redirects";
    case Outcome::kCancelled:
      return "cancelled";
    case Outcome::kSinkFailed:
      return "sink failed";
    case Outcome::kHttpError:
      return "http error";
  }
  return "?";
}

}  // namespace http
