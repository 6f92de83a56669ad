#pragma once
// Addresses on the provider's web host (update query, popup adverts, installers). The host and
// port are deployment values; every query ends with a nonce that only makes it distinct.
#include <string>

#include "platform/clock.h"

namespace service {

// This client's identity at the update service.
inline constexpr const char* kClientVersion = "1.0.3.5";
inline constexpr int kClientVersionCode = 36;
inline constexpr const char* kClientAppId = "7B1D04E9C25F8A36D0E4B91F6A2C5873";

// "http://<web_host>:<web_port>" from the deployment settings.
std::string WebHostBase();

// "s=" followed by four pseudo-random numbers (0..32767, generator seeded with the wall clock in
// seconds) as %04X each and the tick count as %08X.
std::string RequestNonce(const platform::Clock& clock = platform::DefaultClock());

// "/Update.aspx?appid=…&uid=<account>&ver=…&vercode=36&s=…" on the web host; the account name is
// URL-encoded.
std::string UpdateQueryUrl(const std::string& account,
                           const platform::Clock& clock = platform::DefaultClock());

// "/loginpopupad.aspx?uid=<account>&s=…" on the web host.
std::string PopupAdvertUrl(const std::string& account,
                           const platform::Clock& clock = platform::DefaultClock());

}  // namespace service
