#pragma once
// Blocking HTTP GET of a text resource (update query, popup adverts).
#include <cstddef>
#include <string>

#include "http/http_client.h"

namespace service {

enum HttpGetStatus : int {
  kHttpOk = 0,          // the body is in the result text
  kHttpOpenFailed = 1,  // the address could not be opened (no answer from the host)
  kHttpReadFailed = 3,  // the answer broke off while its body was read
  kHttpNoSession = 4,   // no HTTP session could be set up on this computer
  kHttpTooLarge = 5,    // the body passed its limit: nothing of it is kept
};

// GETs the URL with "Accept: */*", bypassing every cache. On success the body, cut at its first
// zero byte, replaces `result`; on failure `result` is left as it was. Any HTTP status counts as
// an answer: the caller judges the body. A body longer than body_limit is refused whole. Runs on
// the calling thread for the whole request, at most the client's answer deadline.
int HttpGetText(const std::string& url, std::string& result, size_t body_limit = http::kAnswerBodyLimit);

}  // namespace service
