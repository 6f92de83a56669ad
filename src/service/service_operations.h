#pragma once
// The named service operations: each checks its own rules, builds its typed parameters and
// sends one call with a fixed operation name and sign. The values the windows read back
// (watched city, last search, publish pacing) are kept here.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace service {

// One parameter of an outgoing call; texts are UTF-8 here, the channel puts them on the wire.
struct OutParam {
  std::string name;
  bool is_int = false;
  int32_t int_value = 0;
  std::string text;

  static OutParam Int(std::string name, int32_t value) { return {std::move(name), true, value, {}}; }
  static OutParam Text(std::string name, std::string value) {
    return {std::move(name), false, 0, std::move(value)};
  }
};

// Sends one call with exactly these parameters; false when it could not be sent.
class CallChannel {
 public:
  virtual ~CallChannel() = default;
  virtual bool Call(int32_t sign, const std::string& operation, const std::vector<OutParam>& params) = 0;
};

// City name -> area code text ("0311"); empty when the name is unknown.
using CityCodeLookup = std::function<std::string(const std::string& city_name)>;

// A city to watch with its notice type.
struct CityChoice {
  std::string city;
  int32_t type = 0;
  bool operator==(const CityChoice&) const = default;
};

// The values a login supplies to the operations.
struct LoginValues {
  int32_t user_id = 0;  // logged-in user
  std::string number;   // member number: published texts start with "闻洛:<number> "
};

class ServiceOperations {
 public:
  ServiceOperations(CallChannel& channel, CityCodeLookup city_codes,
                    const platform::Clock& clock = platform::DefaultClock());

  // sign 1, sent by the login session only.
  bool AccRegister(const std::string& account, const std::string& password, const std::string& machine);
  bool CityChange(const std::string& city, int32_t type);  // sign 3
  // The city change every successful login sends, never skipped: the city and type the user last
  // chose when the session came back after an outage, else the profile's city with type 0 (a
  // first login, or one after the client was stopped, perhaps of another account).
  bool WatchAfterLogin(const std::string& default_city);
  bool GetHistoryMsg(int32_t page);  // sign 4
  bool SearchPageMsg(int32_t page);  // sign 5
  bool SearchMsg(const std::string& cities, const std::string& key_word1, const std::string& key_word2,
                 int32_t type);  // sign 6
  bool LogisticInfoSend(int32_t type, const std::string& destination, const std::string& start,
                        const std::string& text, const std::string& telephone);  // sign 7
  bool LogisticInfoReSend(int32_t type, const std::string& destination, const std::string& start,
                          const std::string& text, const std::string& telephone);          // sign 8
  bool GetUserInfo(int32_t user_id);                                                       // sign 9
  bool GetInfoPhone(int32_t message_id);                                                   // sign 13
  bool DeleteMyMsg(int32_t global_id);                                                     // sign 21
  bool GetMyMsg();                                                                         // sign 22
  bool SuperSearch(const std::string& cities, const std::string& key_word, int32_t type);  // sign 23
  bool ExtractMsg(int32_t global_id, const std::string& text);                             // sign 24

  // Publish pacing for the publish window.
  bool CanPublishNow() const;
  int32_t GetPublishInterval() const;
  int32_t GetPublishWait() const;
  void SetPublishInterval(int32_t seconds);

  // Values remembered for the windows. The watched city and type are those the user last chose,
  // whether or not that choice reached the service yet: commands that name "the watched city"
  // while the connection is down keep to it.
  std::string WatchedCity() const;
  int32_t WatchedType() const;
  void ForgetWatchedCity();  // a lost connection or a stop: the next city change goes out again
  // The city of the last city change, whether it went out or not: the one to watch again when a
  // session comes back, so that the feed follows what the user chose while the connection was down.
  std::optional<CityChoice> ChosenCity() const;
  void ForgetChosenCity();  // the client stopped: the next login starts from the profile's city
  std::string LastSearchCities() const;
  std::string LastSearchKeyWord1() const;
  std::string LastSearchKeyWord2() const;
  int32_t LastSearchType() const;
  bool MyMessagesMode() const;

  // Set from the account profile of each successful login.
  void SetProfileValues(int32_t user_id, const std::string& number);
  LoginValues GetLoginValues() const;

  // "a,b" city names -> "code_a,code_b".
  std::string CityCodes(const std::string& city_names) const;

 private:
  std::vector<OutParam> PublishParams(int32_t type, const std::string& destination, const std::string& start,
                                      const std::string& text, const std::string& telephone) const;
  bool Call(int32_t sign, const char* operation, const std::vector<OutParam>& params);

  CallChannel& channel_;
  CityCodeLookup city_codes_;
  const platform::Clock& clock_;

  mutable std::mutex mutex_;
  std::optional<std::string> watched_city_;
  int32_t watched_type_ = 0;
  std::optional<CityChoice> chosen_city_;
  std::string search_cities_, search_key1_, search_key2_;
  int32_t search_type_ = 0;
  bool my_messages_ = false;
  std::optional<uint32_t> last_publish_;
  int32_t publish_interval_;
  LoginValues login_;
};

}  // namespace service
