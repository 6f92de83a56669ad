#include "service/account_profile.h"

#include <utility>

#include "sotp/message.h"

namespace service {
namespace {

std::string Text(const ParameterLookup& lookup, const std::string& name) {
  auto value = lookup(name);
  return value ? std::move(value->text) : std::string();
}

int32_t Integer(const ParameterLookup& lookup, const std::string& name) {
  const auto value = lookup(name);
  return value && value->announced_int ? value->int_value : 0;
}

}  // namespace

ParameterLookup ProfileLookupIn(const sotp::CPPSotp2& message) {
  return [&message](const std::string& name) -> std::optional<ReceivedValue> {
    const sotp::zavParameter p = message.FindParam(name);
    if (p.name.empty()) return std::nullopt;
    ReceivedValue value;
    value.announced_int = p.type == sotp::kTypeInt;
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
    if (c == ',' || c == ';') c = '$';
  }
  if (keywords.empty() || keywords.back() != '$') keywords += '$';
  return "地方特色关键字|" + keywords;
}

void ReadAccountProfile(const ParameterLookup& lookup, AccountProfile& p) {
  p.account = Text(lookup, "Account");
  p.user_id = Integer(lookup, "UserID");
  p.name = Text(lookup, "Name");
  p.rank = Text(lookup, "Rank");
  p.city = Text(lookup, "City");
  p.town = Text(lookup, "Town");
  p.default_city = Text(lookup, "DefaultCity");
  p.create_city = Text(lookup, "CreateCity");
  p.phone1 = Text(lookup, "Phone1");
  p.phone2 = Text(lookup, "Phone2");
  p.mobile = Text(lookup, "Mobile");
  p.net_phone = Text(lookup, "NetPhone");
  p.user_type = Text(lookup, "UserType");
  p.gender = MapGender(Text(lookup, "Gender"));
  p.card_id = Text(lookup, "CardID");
  p.company = Text(lookup, "Company");
  p.credit_site = Text(lookup, "CreditSite");
  p.yellow_pages = Text(lookup, "YellowPages");
  p.web_site = Text(lookup, "WebSite");
  p.address = Text(lookup, "Address");
  p.real_name = Text(lookup, "RealName");
  if (lookup("SendInterval")) {
    const int32_t interval = Integer(lookup, "SendInterval");
    p.send_interval = interval == 0 ? kDefaultPublishInterval : interval;
  }
  p.vip_id = Text(lookup, "VIPID");
  p.number = Text(lookup, "Number");
  p.local_keyword_list = LocalKeywordListEntry(Text(lookup, "LocalKeyWord"));
  p.client_ip = Text(lookup, "ClientIP");
}

}  // namespace service
