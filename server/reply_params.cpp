/*
 * Builds the SOTP parameter maps the service sends back: one for a notice, two for an account's
 * profile, and one that carries a single message text. The two profile maps differ in reach. The
 * owner's map carries the account's identity fields and the caller's address. The public map
 * carries only the contact and listing fields others may see. Each function starts from an empty
 * map, inserts named integer or text parameters and returns the map.
 */
#include "reply_params.h"

#include <utility>

namespace freightd {

using sotp::zavParameter;
using sotp::zavParameterMap;

zavParameterMap NoticeParams(const Notice& n, int32_t line) {
  zavParameterMap p;
  // ID and GlobalID both carry the notice's global id, cast to 32 bits.
  p.Insert(zavParameter::Int("ID", static_cast<int32_t>(n.global_id)));
  // LineNum is given by the caller and is not read from the notice.
  p.Insert(zavParameter::Int("LineNum", line));
  p.Insert(zavParameter::Int("TypeID", n.type));
  p.Insert(zavParameter::Int("UserID", n.user_id));
  p.Insert(zavParameter::Int("CityID", n.city_id));
  p.Insert(zavParameter::Int("GlobalID", static_cast<int32_t>(n.global_id)));
  p.Insert(zavParameter::Text("FromCity", n.from_city));
  p.Insert(zavParameter::Text("ToCity", n.to_city));
  p.Insert(zavParameter::Text("Message", n.message));
  p.Insert(zavParameter::Text("Phone", n.phone));
  p.Insert(zavParameter::Text("State", n.state));
  p.Insert(zavParameter::Text("SendTime", n.send_time));
  return p;
}

zavParameterMap OwnProfileParams(const Account& a, const std::string& client_ip) {
  zavParameterMap p;
  p.Insert(zavParameter::Text("Account", a.account));
  p.Insert(zavParameter::Int("UserID", a.user_id));
  // The pairs point into the account rather than copying its strings. They are read in the loop
  // below while `a` is still alive. Their order is the order in which the text parameters are
  // inserted.
  const std::pair<const char*, const std::string*> texts[] = {{"Name", &a.name},
                                                              {"Rank", &a.rank},
                                                              {"City", &a.city},
                                                              {"Town", &a.town},
                                                              {"DefaultCity", &a.default_city},
                                                              {"CreateCity", &a.create_city},
                                                              {"Phone1", &a.phone1},
                                                              {"Phone2", &a.phone2},
                                                              {"Mobile", &a.mobile},
                                                              {"NetPhone", &a.net_phone},
                                                              {"UserType", &a.user_type},
                                                              {"Gender", &a.gender},
                                                              {"CardID", &a.card_id},
                                                              {"Company", &a.company},
                                                              {"CreditSite", &a.credit_site},
                                                              {"YellowPages", &a.yellow_pages},
                                                              {"WebSite", &a.web_site},
                                                              {"Address", &a.address},
                                                              {"RealName", &a.real_name},
                                                              {"VIPID", &a.vip_id},
                                                              {"Number", &a.number},
                                                              {"LocalKeyWord", &a.local_keyword}};
  for (const auto& [name, value] : texts) p.Insert(zavParameter::Text(name, *value));
  // SendInterval is the only integer besides UserID. ClientIP is supplied by the caller and is not
  // a field of the account.
  p.Insert(zavParameter::Int("SendInterval", a.send_interval));
  p.Insert(zavParameter::Text("ClientIP", client_ip));
  return p;
}

zavParameterMap PublicProfileParams(const Account& a) {
  zavParameterMap p;
  // Unlike the owner's map, this one leaves out Account, UserID, CardID, Gender, VIPID, Number,
  // Town and the other fields not listed here. Another user's profile therefore never carries
  // them.
  const std::pair<const char*, const std::string*> shown[] = {
      {"Rank", &a.rank},       {"City", &a.city},         {"CreditSite", &a.credit_site},
      {"YellowPages", &a.yellow_pages}, {"Phone1", &a.phone1}, {"Phone2", &a.phone2},
      {"Mobile", &a.mobile},   {"NetPhone", &a.net_phone}, {"Name", &a.name},
      {"RealName", &a.real_name}, {"Company", &a.company}, {"Address", &a.address},
      {"WebSite", &a.web_site}};
  for (const auto& [name, value] : shown) p.Insert(zavParameter::Text(name, *value));
  return p;
}

// Wraps one text as the "Message" parameter.
zavParameterMap MessageParam(const std::string& text) {
  zavParameterMap p;
  p.Insert(zavParameter::Text("Message", text));
  return p;
}

}  // namespace freightd
