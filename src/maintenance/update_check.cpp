/*
 * Runs the update query through an injectable TextFetcher, so the HTTP GET can be replaced, and
 * passes on only a parsed answer that names a newer version.
 */
#include "maintenance/update_check.h"

#include "service/http_get_text.h"
#include "service/web_endpoints.h"

namespace maintenance {

TextFetcher DefaultTextFetcher() {
  return [](const std::string& url, std::string& body) { return service::HttpGetText(url, body); };
}

std::optional<UpdateAnswer> CheckForUpdate(const std::string& account, const TextFetcher& fetch,
                                           const platform::Clock& clock) {
  std::string body;
  // Any status but kHttpOk drops the answer before it is parsed.
  if (fetch(service::UpdateQueryUrl(account, clock), body) != service::kHttpOk) return std::nullopt;
  auto answer = ParseUpdateAnswer(body);
  if (!answer || !IsNewerThanThisClient(*answer)) return std::nullopt;
  return answer;
}

}  // namespace maintenance
