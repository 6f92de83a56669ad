#pragma once
// The update check: asks the update service whether a version newer than this client exists.
#include <functional>
#include <optional>
#include <string>

#include "maintenance/update_answer.h"
#include "platform/clock.h"

namespace maintenance {

// Fetches a URL into a text; returns 0 on success (the HttpGetText contract).
using TextFetcher = std::function<int(const std::string& url, std::string& body)>;

// The service's HTTP GET (service::HttpGetText).
TextFetcher DefaultTextFetcher();

// Queries the update service for the account (the name of the session's last login, UTF-8).
// The answer when it names a newer version; nullopt when there is none, the service cannot be
// reached or the answer is not a JSON object.
std::optional<UpdateAnswer> CheckForUpdate(const std::string& account, const TextFetcher& fetch,
                                           const platform::Clock& clock = platform::DefaultClock());

}  // namespace maintenance
