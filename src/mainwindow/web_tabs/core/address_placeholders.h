#pragma once
// The placeholders of a web tab's address: before a page is loaded they are replaced with the
// logged-in account's session and credentials, so that the provider's pages know the user. No Qt:
// the rule is tested on its own.
#include <cstdint>
#include <string>

namespace web_tabs {

// Who is logged in, as the address placeholders need it.
struct PageIdentity {
  std::string session_id;
  int32_t user_id = 0;
  std::string account;
  std::string password;
};

// Replaces every "KT_SESSIONID", "KT_USERID", "KT_USERNAME" and "KT_PASSWORD", in that order.
// The values are percent-encoded, so that no text of the user or the service can change the rest
// of the address. The password goes only into an https address: a plain-text address would carry it
// readable over the network, so there "KT_PASSWORD" becomes empty text.
std::string ReplacePlaceholders(std::string address, const PageIdentity& identity);

// True when the address is fetched over an encrypted connection ("https://", any case).
bool IsEncryptedAddress(const std::string& address);

}  // namespace web_tabs
