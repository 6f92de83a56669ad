/*
 * Fills a web tab's address with the logged-in identity. Each placeholder is replaced everywhere
 * in turn, with the values percent-encoded except the numeric user id. The password goes in only
 * when the address starts with https.
 */
#include "mainwindow/web_tabs/core/address_placeholders.h"

#include <algorithm>
#include <cctype>

#include "service/url_encoding.h"

namespace web_tabs {
namespace {

std::string ReplaceEvery(std::string text, const std::string& placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), value);
    // For example, replacing "KT_USERID" with "7" in "a=KT_USERID&b=KT_USERID" gives "a=7&b=7",
    // with the search resuming just after each "7".
    at += value.size();  // a value that holds a placeholder is not replaced again
  }
  return text;
}

}  // namespace

bool IsEncryptedAddress(const std::string& address) {
  constexpr std::string_view kScheme = "https://";
  if (address.size() < kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), address.begin(), [](char want, char have) {
    return want == std::tolower(static_cast<unsigned char>(have));
  });
}

std::string ReplacePlaceholders(std::string address, const PageIdentity& identity) {
  // Decided once, from the address as given, before any replacement.
  const bool encrypted = IsEncryptedAddress(address);
  address = ReplaceEvery(std::move(address), "KT_SESSIONID", service::UrlEncode(identity.session_id));
  address = ReplaceEvery(std::move(address), "KT_USERID", std::to_string(identity.user_id));
  address = ReplaceEvery(std::move(address), "KT_USERNAME", service::UrlEncode(identity.account));
  return ReplaceEvery(std::move(address), "KT_PASSWORD",
                      encrypted ? service::UrlEncode(identity.password) : "");
}

}  // namespace web_tabs
