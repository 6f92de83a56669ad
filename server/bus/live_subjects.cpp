/*
 * Builds and parses the dot-separated subjects under the freightd.live. prefix: a city's notices,
 * an account's pushes, logouts and kicks, and everyone. Account names and session ids are written
 * as lowercase hex, two digits per byte, so a subject's tokens are fixed by its kind.
 * ParseLiveSubject accepts only what the builders here produce.
 */
#include "bus/live_subjects.h"

#include <cstdlib>
#include <vector>

namespace freightd {

// In NATS, '>' matches one or more further tokens, so this one subscription covers every subject
// built below.
const char kLiveSubjectsAll[] = "freightd.live.>";

namespace {

constexpr char kPrefix[] = "freightd.live.";

std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    // High nibble first, then low: "ab" becomes "6162".
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> FromHex(const std::string& hex) {
  // Rejects empty text and odd lengths. Uppercase digits are rejected too, since Hex never writes
  // them.
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

// Splits on every dot and keeps empty tokens: "a..b" gives "a", "" and "b", so a stray dot changes
// the token count.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    tokens.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return tokens;
    start = dot + 1;
  }
}

}  // namespace

std::string CityNoticeSubject(int32_t city_id) {
  return std::string(kPrefix) + "city." + std::to_string(city_id);
}

std::string AccountPushSubject(const std::string& account, bool logout) {
  return std::string(kPrefix) + "account." + Hex(account) + (logout ? ".logout" : ".push");
}

std::string AccountKickSubject(const std::string& account, const std::string& session_id) {
  return std::string(kPrefix) + "account." + Hex(account) + ".kick." + Hex(session_id);
}

std::string EveryoneSubject() {
  return std::string(kPrefix) + "everyone";
}

std::optional<LiveSubject> ParseLiveSubject(const std::string& subject) {
  const std::string prefix = kPrefix;
  if (subject.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const auto tokens = Tokens(subject.substr(prefix.size()));
  LiveSubject s;
  if (tokens.size() == 1 && tokens[0] == "everyone") return s;
  if (tokens.size() == 2 && tokens[0] == "city") {
    char* end = nullptr;
    const long city = std::strtol(tokens[1].c_str(), &end, 10);
    // Accepts only a positive decimal that fits int32 with nothing after it: "city.0" and
    // "city.12a" are rejected.
    if (tokens[1].empty() || *end != '\0' || city <= 0 || city > INT32_MAX) return std::nullopt;
    s.kind = LiveSubject::Kind::kCityNotice;
    s.city_id = static_cast<int32_t>(city);
    return s;
  }
  if (tokens.size() < 3 || tokens[0] != "account") return std::nullopt;
  const auto account = FromHex(tokens[1]);
  if (!account) return std::nullopt;
  s.account = *account;
  if (tokens.size() == 3 && (tokens[2] == "push" || tokens[2] == "logout")) {
    s.kind = tokens[2] == "push" ? LiveSubject::Kind::kAccountPush : LiveSubject::Kind::kAccountLogout;
    return s;
  }
  // Example: account.6162.kick.7a reads as account "ab", with "z" as the session that stays.
  if (tokens.size() == 4 && tokens[2] == "kick") {
    const auto session = FromHex(tokens[3]);
    if (!session) return std::nullopt;
    s.kind = LiveSubject::Kind::kAccountKick;
    s.session_id = *session;
    return s;
  }
  return std::nullopt;
}

}  // namespace freightd
