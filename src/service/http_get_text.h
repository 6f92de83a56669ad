#pragma once
// Blocking HTTP GET of a text resource (update query, popup adverts).
#include <string>

namespace service {

enum HttpGetStatus : int {
  kHttpOk = 0,          // the body is in the result text
  kHttpOpenFailed = 1,  // the address could not be opened (no answer from the host)
  kHttpReadFailed = 3,  // the answer broke off while its body was read
  kHttpNoSession = 4,   // no HTTP session could be set up on this computer
};

// GETs the URL with "Accept: */*", bypassing every cache. On success the body, cut at its first
// zero byte, replaces `result`; on failure `result` is left as it was. Any HTTP status counts as
// an answer: the caller judges the body. Runs on the calling thread for the whole request.
int HttpGetText(const std::string& url, std::string& result);

}  // namespace service
