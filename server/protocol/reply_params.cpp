/*
 * Builds the SOTP parameter maps for answers that carry stored records: a pushed notice, the
 * account's own profile, another account's public profile, and a single message text. Each
 * function fills a fresh map with text or integer parameters named by wire constants and returns
 * it. Both profile functions walk a table of wire names paired with pointers to Account fields, so
 * each table decides both which fields are sent and the order they are inserted in.
 */
#include "protocol/reply_params.h"

#include <utility>

#include "sotp/wire_names.h"

namespace freightd {

using sotp::zavParameter;
using sotp::zavParameterMap;

// line is the notice's position in the list being paged, as passed by SendCityPage and
// SendSearchPage. global_id is sent twice, under kID and kGlobalID, both as int32_t.
zavParameterMap NoticeParams(const Notice& n, int32_t line) {
  zavParameterMap p;
  p.Insert(zavParameter::Int(sotp::wire::kID, static_cast<int32_t>(n.global_id)));
  p.Insert(zavParameter::Int(sotp::wire::kLineNum, line));
  p.Insert(zavParameter::Int(sotp::wire::kTypeID, n.type));
  p.Insert(zavParameter::Int(sotp::wire::kUserID, n.user_id));
  p.Insert(zavParameter::Int(sotp::wire::kCityID, n.city_id));
  p.Insert(zavParameter::Int(sotp::wire::kGlobalID, static_cast<int32_t>(n.global_id)));
  p.Insert(zavParameter::Text(sotp::wire::kFromCity, n.from_city));
  p.Insert(zavParameter::Text(sotp::wire::kToCity, n.to_city));
  p.Insert(zavParameter::Text(sotp::wire::kMessage, n.message));
  p.Insert(zavParameter::Text(sotp::wire::kPhone, n.phone));
  p.Insert(zavParameter::Text(sotp::wire::kState, n.state));
  p.Insert(zavParameter::Text(sotp::wire::kSendTime, n.send_time));
  return p;
}

// The login answer carries the account name and user id first, then every text field in the table,
// then the send interval as an integer, and finally the client address exactly as the caller
// passes it.
zavParameterMap OwnProfileParams(const Account& a, const std::string& client_ip) {
  zavParameterMap p;
  p.Insert(zavParameter::Text(sotp::wire::kAccount, a.account));
  p.Insert(zavParameter::Int(sotp::wire::kUserID, a.user_id));
  // The table holds pointers into a, so the strings are not copied into it; each is read once by
  // the loop below.
  const std::pair<const char*, const std::string*> texts[] = {{sotp::wire::kName, &a.name},
                                                              {sotp::wire::kRank, &a.rank},
                                                              {sotp::wire::kCity, &a.city},
                                                              {sotp::wire::kTown, &a.town},
                                                              {sotp::wire::kDefaultCity, &a.default_city},
                                                              {sotp::wire::kCreateCity, &a.create_city},
                                                              {sotp::wire::kPhone1, &a.phone1},
                                                              {sotp::wire::kPhone2, &a.phone2},
                                                              {sotp::wire::kMobile, &a.mobile},
                                                              {sotp::wire::kNetPhone, &a.net_phone},
                                                              {sotp::wire::kUserType, &a.user_type},
                                                              {sotp::wire::kGender, &a.gender},
                                                              {sotp::wire::kCardID, &a.card_id},
                                                              {sotp::wire::kCompany, &a.company},
                                                              {sotp::wire::kCreditSite, &a.credit_site},
                                                              {sotp::wire::kYellowPages, &a.yellow_pages},
                                                              {sotp::wire::kWebSite, &a.web_site},
                                                              {sotp::wire::kAddress, &a.address},
                                                              {sotp::wire::kRealName, &a.real_name},
                                                              {sotp::wire::kVIPID, &a.vip_id},
                                                              {sotp::wire::kNumber, &a.number},
                                                              {sotp::wire::kLocalKeyWord, &a.local_keyword}};
  for (const auto& [name, value] : texts) p.Insert(zavParameter::Text(name, *value));
  p.Insert(zavParameter::Int(sotp::wire::kSendInterval, a.send_interval));
  p.Insert(zavParameter::Text(sotp::wire::kClientIP, client_ip));
  return p;
}

// Only the fields listed here reach another user. Adding an entry exposes that field to any
// logged-in session that asks for this account's user information; no account name or user id is
// sent.
zavParameterMap PublicProfileParams(const Account& a) {
  zavParameterMap p;
  const std::pair<const char*, const std::string*> shown[] = {{sotp::wire::kRank, &a.rank},
                                                              {sotp::wire::kCity, &a.city},
                                                              {sotp::wire::kCreditSite, &a.credit_site},
                                                              {sotp::wire::kYellowPages, &a.yellow_pages},
                                                              {sotp::wire::kPhone1, &a.phone1},
                                                              {sotp::wire::kPhone2, &a.phone2},
                                                              {sotp::wire::kMobile, &a.mobile},
                                                              {sotp::wire::kNetPhone, &a.net_phone},
                                                              {sotp::wire::kName, &a.name},
                                                              {sotp::wire::kRealName, &a.real_name},
                                                              {sotp::wire::kCompany, &a.company},
                                                              {sotp::wire::kAddress, &a.address},
                                                              {sotp::wire::kWebSite, &a.web_site}};
  for (const auto& [name, value] : shown) p.Insert(zavParameter::Text(name, *value));
  return p;
}

// Wraps a reply text as the single kMessage parameter; the handler passes the refusal texts it
// sends through this function.
zavParameterMap MessageParam(const std::string& text) {
  zavParameterMap p;
  p.Insert(zavParameter::Text(sotp::wire::kMessage, text));
  return p;
}

}  // namespace freightd
