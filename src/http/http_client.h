#pragma once
// The program's one HTTP client, a small wrapper over libcurl. Every request of the program (the
// update answer and adverts, downloads, the crash report) goes through Perform, under one policy:
// a body limit chosen per use, redirects only to http/https and only a few of them, a connect
// deadline and a total deadline, and a cancellation asked several times a second.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// The limits of the client, defined once.
inline constexpr size_t kAnswerBodyLimit = 64 * 1024;           // an update answer or an advert list
inline constexpr uint64_t kDownloadCap = 256ull * 1024 * 1024;  // a download that announces no smaller size
inline constexpr long kMaxRedirects = 3;
inline constexpr std::chrono::milliseconds kConnectDeadline{15'000};
inline constexpr std::chrono::milliseconds kAnswerDeadline{30'000};
inline constexpr std::chrono::milliseconds kDownloadDeadline{30 * 60'000};
inline constexpr std::chrono::milliseconds kReportDeadline{30'000};

struct Policy {
  // Bytes of the response body accepted; one more ends the request with kTooLarge. A body whose
  // announced length passes the limit is refused before it is read.
  uint64_t body_limit = kAnswerBodyLimit;
  long max_redirects = kMaxRedirects;  // 0: a redirect is not followed (the answer is the 3xx)
  std::chrono::milliseconds connect_deadline = kConnectDeadline;
  std::chrono::milliseconds total_deadline = kAnswerDeadline;
  // Asked several times a second, also while waiting: true ends the request with kCancelled.
  std::function<bool()> cancelled;
};

enum class Outcome {
  kOk,                // a whole answer arrived (any HTTP status unless fail_on_http_error)
  kNoSession,         // libcurl could not be set up
  kNotConnected,      // no answer from the host (refused, unknown, unreachable)
  kBadAddress,        // the address is not an http or https one
  kBrokenOff,         // the answer broke off
  kTooLarge,          // the body passed the policy's limit
  kTimedOut,          // the connect or total deadline passed
  kRedirectRefused,   // a redirect to a scheme other than http/https
  kTooManyRedirects,  // more redirects than the policy allows
  kCancelled,         // the policy's cancellation, or a callback of the request, stopped it
  kSinkFailed,        // the body's receiver could not keep the bytes
  kHttpError,         // an HTTP error status, when the request asked to fail on one
};

// What a request sends and who hears of it. Only url is needed.
struct Request {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"; "Name:" drops a header libcurl would send
  std::string user_agent;
  bool fail_on_http_error = false;  // a status of 400 or more is kHttpError
  // A POST body of upload_size bytes, handed out by read_body: it returns how many bytes it put
  // in the buffer, or kAbortUpload to stop (kCancelled).
  std::function<size_t(char* to, size_t room)> read_body;
  uint64_t upload_size = 0;
  // Once connected, before the request is sent; false stops it (kCancelled).
  std::function<bool()> on_connected;
  // Bytes received so far and the announced total (0 when unknown); false stops it (kCancelled).
  std::function<bool(uint64_t received, uint64_t total)> on_progress;
};
inline constexpr size_t kAbortUpload = std::numeric_limits<size_t>::max();

struct Result {
  Outcome outcome = Outcome::kNoSession;
  long http_status = 0;
  bool headers_seen = false;  // some answer came from the host
  int os_error = 0;           // the system's errno of a failed connection, when there was one
  uint64_t received = 0;      // body bytes handed to the sink
};

// The body in pieces; false when they cannot be kept (kSinkFailed).
using BodySink = std::function<bool(std::string_view bytes)>;

// Runs the request on the calling thread until it ends.
Result Perform(const Request& request, const Policy& policy, const BodySink& sink);

// A short English name of an outcome, for logs and test messages.
const char* OutcomeName(Outcome outcome);

}  // namespace http
