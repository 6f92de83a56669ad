#pragma once
// The logged-in account's profile, read from a successful login response.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sotp {
class CPPSotp2;
}

namespace service {

// Publish interval in seconds before any login says otherwise, and in place of a 0.
inline constexpr int kDefaultPublishInterval = 30;

struct AccountProfile {
  std::string account;
  int32_t user_id = 0;
  std::string name;
  std::string rank;
  std::string city;
  std::string town;
  std::string default_city;
  std::string create_city;
  std::string phone1;
  std::string phone2;
  std::string mobile;
  std::string net_phone;
  std::string user_type;
  std::string gender;  // "", "男", "女" or the received text
  std::string card_id;
  std::string company;
  std::string credit_site;
  std::string yellow_pages;
  std::string web_site;
  std::string address;
  std::string real_name;
  int32_t send_interval = kDefaultPublishInterval;  // seconds between two publishes
  std::string vip_id;
  std::string number;              // member number, prefixed to published texts
  std::string local_keyword_list;  // "地方特色关键字|" + keywords each ended by "$"
  std::string client_ip;
};

// One received parameter as the profile reader needs it (texts already UTF-8).
struct ReceivedValue {
  bool announced_int = false;  // the parameter came with type "int"
  int32_t int_value = 0;       // its value when announced_int
  std::string text;            // the received text, whatever the type
};

// Looks a parameter of the login response up by name; nullopt when absent.
using ParameterLookup = std::function<std::optional<ReceivedValue>(const std::string& name)>;

// The parameters of a received login response, as the profile reader wants them. The message
// must outlive the lookup.
ParameterLookup ProfileLookupIn(const sotp::CPPSotp2& message);

// "0" -> "", "1" -> "男", "2" -> "女", anything else unchanged.
std::string MapGender(const std::string& received);

// The keyword-list entry made from the account's local keywords: "," and ";" become "$", a final
// "$" is added unless present, all after the title "地方特色关键字|".
std::string LocalKeywordListEntry(const std::string& local_keywords);

// Overwrites the profile field by field from a successful login response. Texts read as they
// came (absent: empty); integers only when announced as "int" (else 0); `SendInterval` only when
// present, 0 standing for the default.
void ReadAccountProfile(const ParameterLookup& lookup, AccountProfile& profile);

}  // namespace service
