// The account profile read from a login response as it arrives: any message that parses gives a
// profile of valid text, a usable publish interval and a well-formed local keyword entry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/account_profile.h"
#include "sotp/message.h"
#include "text/codec.h"

namespace {

// The literal prefix that every local keyword list must start with, whatever the message held.
constexpr char kKeywordTitle[] = "地方特色关键字|";

// Aborting marks the input as a failure that the fuzzer keeps.
void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sotp::CPPSotp2 message;
  // Bytes that do not parse as a message end the run as handled.
  if (!message.Parse(reinterpret_cast<const char*>(data), size)) return 0;
  service::AccountProfile profile;
  // The profile starts default-constructed and is filled only through the lookup built over the
  // parsed message.
  service::ReadAccountProfile(service::ProfileLookupIn(message), profile);

  // Each text field must be valid UTF-8 even when the message carried other bytes for it.
  for (const std::string* text : {&profile.account,
                                  &profile.name,
                                  &profile.rank,
                                  &profile.city,
                                  &profile.town,
                                  &profile.default_city,
                                  &profile.create_city,
                                  &profile.phone1,
                                  &profile.phone2,
                                  &profile.mobile,
                                  &profile.net_phone,
                                  &profile.user_type,
                                  &profile.gender,
                                  &profile.card_id,
                                  &profile.company,
                                  &profile.credit_site,
                                  &profile.yellow_pages,
                                  &profile.web_site,
                                  &profile.address,
                                  &profile.real_name,
                                  &profile.vip_id,
                                  &profile.number,
                                  &profile.local_keyword_list,
                                  &profile.client_ip}) {
    Check(text::IsValidUtf8(*text));
  }
  // A missing or zero interval must still leave a nonzero publish interval.
  Check(profile.send_interval != 0);
  const std::string& keywords = profile.local_keyword_list;
  // The prefix check runs first, so the list is known to be non-empty before back() reads its last
  // byte.
  Check(keywords.rfind(kKeywordTitle, 0) == 0);
  Check(keywords.back() == '$');
  // The list must contain no comma or semicolon at all.
  Check(keywords.find_first_of(",;") == std::string::npos);
  return 0;
}
