// The bus subjects a node reads: any text either is refused or reads as a subject that, made
// again, reads the same; any account name survives a subject unchanged and adds no token.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bus/live_subjects.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Same(const freightd::LiveSubject& a, const freightd::LiveSubject& b) {
  return a.kind == b.kind && a.city_id == b.city_id && a.account == b.account && a.session_id == b.session_id;
}

std::string MadeAgain(const freightd::LiveSubject& s) {
  using Kind = freightd::LiveSubject::Kind;
  switch (s.kind) {
    case Kind::kCityNotice:
      return freightd::CityNoticeSubject(s.city_id);
    case Kind::kAccountPush:
      return freightd::AccountPushSubject(s.account, false);
    case Kind::kAccountLogout:
      return freightd::AccountPushSubject(s.account, true);
    case Kind::kAccountKick:
      return freightd::AccountKickSubject(s.account, s.session_id);
    case Kind::kEveryone:
      return freightd::EveryoneSubject();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto parsed = freightd::ParseLiveSubject(text)) {
    const auto again = freightd::ParseLiveSubject(MadeAgain(*parsed));
    Check(again && Same(*again, *parsed));
  }
  // The same bytes as an account name (and, split in two, a name and a session). No account or
  // session is named by nothing: such subjects are refused, never read as "no account".
  if (text.empty()) return 0;
  for (bool logout : {false, true}) {
    const std::string subject = freightd::AccountPushSubject(text, logout);
    Check(subject.find_first_of(" *>\t\r\n") == std::string::npos);
    const auto parsed = freightd::ParseLiveSubject(subject);
    Check(parsed && parsed->account == text);
  }
  const size_t half = text.size() / 2;
  const auto kick =
      freightd::ParseLiveSubject(freightd::AccountKickSubject(text.substr(0, half), text.substr(half)));
  Check(kick.has_value() == (half > 0));
  if (kick) Check(kick->account == text.substr(0, half) && kick->session_id == text.substr(half));
  return 0;
}
