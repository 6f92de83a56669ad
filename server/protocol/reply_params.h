#pragma once
// The parameters of the service's answers that carry stored things: a notice, an account's
// profile (its own in full, another's as the user information window shows it), a message text.
#include <string>

#include "sotp/parameter.h"
#include "storage/storage.h"

namespace freightd {

sotp::zavParameterMap NoticeParams(const Notice& n, int32_t line);
// The logged-in account's own profile, as the login answer carries it to the client.
sotp::zavParameterMap OwnProfileParams(const Account& a, const std::string& client_ip);
// Another account's profile: the public fields the user information window shows, nothing more
// (no login name, identity card, member numbers or keywords).
sotp::zavParameterMap PublicProfileParams(const Account& a);
sotp::zavParameterMap MessageParam(const std::string& text);

// What GetInfoPhone answers for a notice its publisher deleted.
inline constexpr char kNoticeDeletedText[] = "该信息已被删除";

}  // namespace freightd
