#pragma once
// The demo portal of the provider's web site: the page the client's "官方网站" tab opens. It shows
// what the client put into its address (user id, account, session id) and what the client's
// external object answers to getAccount(), so that the embedded page can be checked end to end.
#include <string>

namespace httplib {
class Server;
}

namespace freightd {

inline constexpr char kPortalPath[] = "/portal.aspx";

// The page for the values received in the address (shown escaped).
std::string PortalPage(const std::string& user_id, const std::string& account, const std::string& session_id);

// Serves the page at kPortalPath from the query parameters "uid", "account" and "sid".
void ServePortal(httplib::Server& server);

}  // namespace freightd
