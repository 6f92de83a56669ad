#include "service/http_get_text.h"

#include <chrono>
#include <thread>

#include "http/http_client.h"
#include "service/http_cancellation.h"

namespace service {
namespace {

// The body as it arrives, cut at its first zero byte.
struct TextBody {
  std::string text;
  bool cut = false;  // a zero byte was met: the rest of the body is dropped
  std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();

  bool Append(std::string_view chunk) {
    if (!cut) {
      const size_t zero = chunk.find('\0');
      text.append(chunk.substr(0, zero));
      cut = zero != std::string_view::npos;
    }
    // A long answer yields as much time as it reads, so it never hogs a slow line.
    const auto now = std::chrono::steady_clock::now();
    const auto passed = now - mark;
    if (passed > std::chrono::milliseconds(50)) {
      std::this_thread::sleep_for(passed);
      mark = std::chrono::steady_clock::now();
    }
    return true;
  }
};

long TickSeconds() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

int HttpGetText(const std::string& url, std::string& result, size_t body_limit) {
  http::Request request;
  request.url = url;
  request.user_agent = "Agent" + std::to_string(TickSeconds());
  request.headers = {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"};
  http::Policy policy;
  policy.body_limit = body_limit;
  policy.total_deadline = http::kAnswerDeadline;
  policy.cancelled = HttpRequestsCancelled;
  TextBody body;
  const http::Result answer =
      http::Perform(request, policy, [&body](std::string_view chunk) { return body.Append(chunk); });
  switch (answer.outcome) {
    case http::Outcome::kOk:
      result = std::move(body.text);
      return kHttpOk;
    case http::Outcome::kNoSession:
      return kHttpNoSession;
    case http::Outcome::kTooLarge:
      return kHttpTooLarge;
    default:
      return answer.headers_seen ? kHttpReadFailed : kHttpOpenFailed;
  }
}

}  // namespace service
