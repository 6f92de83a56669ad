/*
 * Fills AccountProfile from a login response through a ParameterLookup, so the reader works on any
 * source that maps a name to a value; ProfileLookupIn builds one over a received message. Text and
 * Integer turn absent parameters into "" and 0. MapGender and LocalKeywordListEntry reshape two
 * fields. SendInterval is the only field left untouched when it is absent.
 */
#include "service/account_profile.h"

#include <utility>

#include "sotp/message.h"
#include "sotp/wire_names.h"

namespace service {
namespace {

std::string Text(const ParameterLookup& lookup, const std::string& name) {
  auto value = lookup(name);
  // Moves the text out of the lookup's returned copy.
  return value ? std::move(value->text) : std::string();
}

int32_t Integer(const ParameterLookup& lookup, const std::string& name) {
  const auto value = lookup(name);
  // A parameter that is present but not announced as int still reads as 0, even when its text
  // holds digits.
  return value && value->announced_int ? value->int_value : 0;
}

}  // namespace

ParameterLookup ProfileLookupIn(const sotp::CPPSotp2& message) {
  // Captures the message by reference, so the lookup must not outlive it.
  return [&message](const std::string& name) -> std::optional<ReceivedValue> {
    const sotp::zavParameter p = message.FindParam(name);
    // An empty name from FindParam is taken to mean the parameter was not found.
    if (p.name.empty()) return std::nullopt;
    ReceivedValue value;
    value.announced_int = p.type == sotp::kTypeInt;
    // The text is kept for every type, so Text also works on int parameters.
    value.int_value = value.announced_int ? sotp::ReadIntOf(p) : 0;
    value.text = sotp::ReceivedTextOf(p);
    return value;
  };
}

std::string MapGender(const std::string& received) {
  if (received == "0") return "";
  if (received == "1") return "男";
  if (received == "2") return "女";
  return received;
}

std::string LocalKeywordListEntry(const std::string& local_keywords) {
  std::string keywords = local_keywords;
  for (char& c : keywords) {
    // Example: "a,b;c" becomes "a$b$c", then "a$b$c$" after the check for a final "$".
    if (c == ',' || c == ';') c = '$';
  }
  // An empty list still gets one "$", giving the title followed by a single "$".
  if (keywords.empty() || keywords.back() != '$') keywords += '$';
  return "地方特色关键字|" + keywords;
}

void ReadAccountProfile(const ParameterLookup& lookup, AccountProfile& p) {
  p.account = Text(lookup, sotp::wire::kAccount);
  p.user_id = Integer(lookup, sotp::wire::kUserID);
  p.name = Text(lookup, sotp::wire::kName);
  p.rank = Text(lookup, sotp::wire::kRank);
  p.city = Text(lookup, sotp::wire::kCity);
  p.town = Text(lookup, sotp::wire::kTown);
  p.default_city = Text(lookup, sotp::wire::kDefaultCity);
  p.create_city = Text(lookup, sotp::wire::kCreateCity);
  p.phone1 = Text(lookup, sotp::wire::kPhone1);
  p.phone2 = Text(lookup, sotp::wire::kPhone2);
  p.mobile = Text(lookup, sotp::wire::kMobile);
  p.net_phone = Text(lookup, sotp::wire::kNetPhone);
  p.user_type = Text(lookup, sotp::wire::kUserType);
  p.gender = MapGender(Text(lookup, sotp::wire::kGender));
  p.card_id = Text(lookup, sotp::wire::kCardID);
  p.company = Text(lookup, sotp::wire::kCompany);
  p.credit_site = Text(lookup, sotp::wire::kCreditSite);
  p.yellow_pages = Text(lookup, sotp::wire::kYellowPages);
  p.web_site = Text(lookup, sotp::wire::kWebSite);
  p.address = Text(lookup, sotp::wire::kAddress);
  p.real_name = Text(lookup, sotp::wire::kRealName);
  // When SendInterval is absent, the profile keeps its previous send_interval instead of being
  // reset.
  if (lookup(sotp::wire::kSendInterval)) {
    const int32_t interval = Integer(lookup, sotp::wire::kSendInterval);
    // A 0, including a non-int value that read as 0, stands for kDefaultPublishInterval.
    p.send_interval = interval == 0 ? kDefaultPublishInterval : interval;
  }
  p.vip_id = Text(lookup, sotp::wire::kVIPID);
  p.number = Text(lookup, sotp::wire::kNumber);
  p.local_keyword_list = LocalKeywordListEntry(Text(lookup, sotp::wire::kLocalKeyWord));
  p.client_ip = Text(lookup, sotp::wire::kClientIP);
}

}  // namespace service
