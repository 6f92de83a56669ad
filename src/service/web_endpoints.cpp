/*
 * Builds addresses on the web host from the deployment's host and port, the fixed client identity
 * and a clock-derived nonce. Each query is the base, a path, the URL-encoded account and the
 * nonce.
 */
#include "service/web_endpoints.h"

#include <cstdio>
#include <random>

#include "deployment/settings.h"
#include "service/url_encoding.h"

namespace service {

std::string WebHostBase() {
  const auto& settings = deployment::Current();
  return "http://" + settings.web_host + ":" + std::to_string(settings.web_port);
}

std::string RequestNonce(const platform::Clock& clock) {
  // The generator is seeded with whole seconds, so two nonces made within the same second share
  // their four drawn numbers, and only the tick count part can tell them apart.
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(clock.UnixSeconds()));
  std::uniform_int_distribution<int> draw(0, 32767);
  const int a = draw(generator), b = draw(generator), c = draw(generator), d = draw(generator);
  char buffer[48];
  // Each draw is at most 0x7FFF, so four hex digits hold it. "s=" plus 16 digits plus 8 tick
  // digits is 26 characters, well inside 48.
  std::snprintf(buffer, sizeof buffer, "s=%04X%04X%04X%04X%08X", a, b, c, d,
                static_cast<unsigned>(clock.TickMs()));
  return buffer;
}

std::string UpdateQueryUrl(const std::string& account, const platform::Clock& clock) {
  return WebHostBase() + "/Update.aspx?appid=" + kClientAppId + "&uid=" + UrlEncode(account) +
         "&ver=" + kClientVersion + "&vercode=" + std::to_string(kClientVersionCode) + "&" +
         RequestNonce(clock);
}

std::string PopupAdvertUrl(const std::string& account, const platform::Clock& clock) {
  return WebHostBase() + "/loginpopupad.aspx?uid=" + UrlEncode(account) + "&" + RequestNonce(clock);
}

}  // namespace service
