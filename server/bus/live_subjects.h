#pragma once
// Subjects of the live fan-out between service nodes. A notice goes out on its city's subject,
// pushes for one account on that account's subject, pushes for every session on one subject;
// every node listens to all of them under one prefix and delivers to its own sessions.
#include <cstdint>
#include <optional>
#include <string>

namespace freightd {

// Everything a node listens to.
extern const char kLiveSubjectsAll[];

struct LiveSubject {
  enum class Kind { kCityNotice, kAccountPush, kAccountLogout, kAccountKick, kEveryone };
  Kind kind = Kind::kEveryone;
  int32_t city_id = 0;
  std::string account;     // for the account kinds
  std::string session_id;  // kAccountKick: the new session, which stays
};

std::string CityNoticeSubject(int32_t city_id);
// `logout`: the account's sessions are logged out after the push (an offline order).
std::string AccountPushSubject(const std::string& account, bool logout);
// The account logged in on `session_id`; its other sessions on every node are ended.
std::string AccountKickSubject(const std::string& account, const std::string& session_id);
std::string EveryoneSubject();

// Reads a subject made above; nullopt for anything else. Account names are carried hex-encoded,
// so that no name can add tokens or wildcards to a subject.
std::optional<LiveSubject> ParseLiveSubject(const std::string& subject);

}  // namespace freightd
