/*
 * Builds and sends the service's calls through one CallChannel, turning city names into codes with
 * the supplied lookup. Under mutex_ it keeps the state that later calls and the windows read: the
 * chosen and watched city, the last search, whether own messages are shown, the login's user id
 * and member number, and the last publish time. CityChange skips a call whose city and type are
 * already watched; WatchAfterLogin forgets the watched city after each login so the choice is sent
 * again. Publishing allows one successful send per interval, and re-sending bypasses that limit.
 */
#include "service/service_operations.h"

#include <cstdlib>

#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"

namespace service {
namespace {

int32_t CodeAsInteger(const std::string& code) {
  // Parses leading decimal digits: text without any gives 0, and "12x" gives 12.
  return static_cast<int32_t>(std::strtol(code.c_str(), nullptr, 10));
}

}  // namespace

ServiceOperations::ServiceOperations(CallChannel& channel, CityCodeLookup city_codes,
                                     const platform::Clock& clock)
    : channel_(channel), city_codes_(std::move(city_codes)), clock_(clock), publish_interval_(30) {}

bool ServiceOperations::Call(int32_t sign, const char* operation, const std::vector<OutParam>& params) {
  return channel_.Call(sign, operation, params);
}

// Example: "A,,B" looks up "A", "" and "B" and joins the three codes with commas; with no lookup
// every code is empty, so "A,B" gives ",".
std::string ServiceOperations::CityCodes(const std::string& city_names) const {
  std::string joined;
  bool first = true;
  size_t start = 0;
  while (true) {
    const size_t comma = city_names.find(',', start);
    const std::string name =
        city_names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!first) joined += ',';
    joined += city_codes_ ? city_codes_(name) : std::string();
    first = false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return joined;
}

bool ServiceOperations::AccRegister(const std::string& account, const std::string& password,
                                    const std::string& machine) {
  return Call(sotp::kSignLogin, "AccRegister",
              {OutParam::Text(sotp::wire::kAccount, account), OutParam::Text(sotp::wire::kPassword, password),
               OutParam::Text(sotp::wire::kMachine, machine), OutParam::Int(sotp::wire::kClientType, 0),
               OutParam::Int(sotp::wire::kVerCode, 36)});
}

bool ServiceOperations::CityChange(const std::string& city, int32_t type) {
  // No city is no choice: a command that names the watched city before any was chosen sends nothing.
  if (city.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    // The choice is kept even when the call below fails or is skipped, so WatchedCity and
    // WatchAfterLogin still use it.
    chosen_city_ = CityChoice{city, type};
    // When this city and type are already watched, it reports success without a call.
    if (watched_city_ && *watched_city_ == city && watched_type_ == type) return true;
    watched_city_ = city;
    watched_type_ = type;
  }
  const std::string code = city_codes_ ? city_codes_(city) : std::string();
  const bool sent = Call(sotp::kSignCityChange, "CityChange",
                         {OutParam::Int(sotp::wire::kCityID, CodeAsInteger(code)),
                          OutParam::Int(sotp::wire::kType, type), OutParam::Text(sotp::wire::kCity, city)});
  if (!sent) {
    // A city that never reached the service is not watched: the next change must go out.
    std::lock_guard lock(mutex_);
    // The watched city is cleared only if no other call changed it in the meantime.
    if (watched_city_ && *watched_city_ == city && watched_type_ == type) watched_city_.reset();
  }
  return sent;
}

bool ServiceOperations::WatchAfterLogin(const std::string& default_city) {
  std::optional<CityChoice> chosen;
  {
    std::lock_guard lock(mutex_);
    // Whatever a call sent before this login believed watched, the new session watches nothing.
    watched_city_.reset();
    chosen = chosen_city_;
  }
  // A city chosen earlier wins over the default; the default goes with type 0, and an empty
  // default sends nothing and returns false.
  if (chosen) return CityChange(chosen->city, chosen->type);
  return CityChange(default_city, 0);
}

bool ServiceOperations::GetHistoryMsg(int32_t page) {
  // Pages below 1 are not requested but count as success.
  if (page < 1) return true;
  return Call(sotp::kSignHistoryPage, "GetHistoryMsg", {OutParam::Int(sotp::wire::kPage, page)});
}

bool ServiceOperations::SearchPageMsg(int32_t page) {
  if (page < 1) return true;
  return Call(sotp::kSignSearchPage, "SearchPageMsg", {OutParam::Int(sotp::wire::kPage, page)});
}

bool ServiceOperations::SearchMsg(const std::string& cities, const std::string& key_word1,
                                  const std::string& key_word2, int32_t type) {
  {
    std::lock_guard lock(mutex_);
    // The search is recorded before sending and kept even if the call fails; it also leaves the
    // my-messages mode.
    search_cities_ = cities;
    search_key1_ = key_word1;
    search_key2_ = key_word2;
    search_type_ = type;
    my_messages_ = false;
  }
  return Call(sotp::kSignSearch, "SearchMsg",
              {OutParam::Text(sotp::wire::kFromCity, CityCodes(cities)),
               OutParam::Text(sotp::wire::kKeyWord1, key_word1),
               OutParam::Text(sotp::wire::kKeyWord2, key_word2), OutParam::Int(sotp::wire::kMsgType, type)});
}

std::vector<OutParam> ServiceOperations::PublishParams(int32_t type, const std::string& destination,
                                                       const std::string& start, const std::string& text,
                                                       const std::string& telephone) const {
  // Example: number "123" and text "x" send a fixed prefix, then 123, a space and x; an empty
  // number sends the text as written.
  const std::string number = GetLoginValues().number;
  const std::string published = number.empty() ? text : "闻洛:" + number + " " + text;
  const std::string code = city_codes_ ? city_codes_(destination) : std::string();
  return {OutParam::Int(sotp::wire::kType, type),
          OutParam::Int(sotp::wire::kCityID, CodeAsInteger(code)),
          OutParam::Text(sotp::wire::kSendToCity, destination),
          OutParam::Text(sotp::wire::kStartCity, start),
          OutParam::Text(sotp::wire::kMsg, published),
          OutParam::Text(sotp::wire::kTel, telephone)};
}

bool ServiceOperations::LogisticInfoSend(int32_t type, const std::string& destination,
                                         const std::string& start, const std::string& text,
                                         const std::string& telephone) {
  // Any empty field refuses the publish without a call and without touching the rate limit.
  if (destination.empty() || start.empty() || text.empty() || telephone.empty()) return false;
  if (!CanPublishNow()) return false;
  if (!Call(sotp::kSignPublish, "LogisticInfoSend", PublishParams(type, destination, start, text, telephone)))
    return false;
  std::lock_guard lock(mutex_);
  // Only a send that went out starts the interval, so after a refused or failed one the user may
  // try again at once.
  last_publish_ = clock_.TickMs();
  return true;
}

bool ServiceOperations::LogisticInfoReSend(int32_t type, const std::string& destination,
                                           const std::string& start, const std::string& text,
                                           const std::string& telephone) {
  // Re-sending neither checks nor restarts the publish interval.
  return Call(sotp::kSignRepublish, "LogisticInfoReSend",
              PublishParams(type, destination, start, text, telephone));
}

bool ServiceOperations::GetUserInfo(int32_t user_id) {
  return Call(sotp::kSignUserInfo, "GetUserInfo", {OutParam::Int(sotp::wire::kUserID, user_id)});
}

bool ServiceOperations::GetInfoPhone(int32_t message_id) {
  return Call(sotp::kSignInfoPhone, "GetInfoPhone", {OutParam::Int(sotp::wire::kMsgID, message_id)});
}

bool ServiceOperations::DeleteMyMsg(int32_t global_id) {
  return Call(sotp::kSignDeleteMine, "DeleteMyMsg", {OutParam::Int(sotp::wire::kGlobalID, global_id)});
}

bool ServiceOperations::GetMyMsg() {
  {
    std::lock_guard lock(mutex_);
    // Set before sending, whether or not the call goes out.
    my_messages_ = true;
  }
  return Call(sotp::kSignMyNotices, "GetMyMsg",
              {OutParam::Int(sotp::wire::kUserID, GetLoginValues().user_id)});
}

bool ServiceOperations::SuperSearch(const std::string& cities, const std::string& key_word, int32_t type) {
  {
    std::lock_guard lock(mutex_);
    search_cities_ = cities;
    search_key1_ = key_word;
    // A super search has one key word, so the second stored key word is cleared.
    search_key2_.clear();
    search_type_ = type;
    my_messages_ = false;
  }
  return Call(sotp::kSignSuperSearch, "SuperSearch",
              {OutParam::Text(sotp::wire::kFromCity, CityCodes(cities)),
               OutParam::Text(sotp::wire::kKeyWord1, key_word), OutParam::Int(sotp::wire::kMsgType, type)});
}

bool ServiceOperations::ExtractMsg(int32_t global_id, const std::string& text) {
  return Call(sotp::kSignExtract, "ExtractMsg",
              {OutParam::Int(sotp::wire::kGlobalID, global_id), OutParam::Text(sotp::wire::kMsg, text)});
}

bool ServiceOperations::CanPublishNow() const {
  std::lock_guard lock(mutex_);
  if (!last_publish_) return true;
  // The unsigned difference handles tick wrap: a last publish at 4294967000 and now 1000 give 1296
  // ms, too soon for the 30-second default.
  const uint32_t since = clock_.TickMs() - *last_publish_;
  // Widening to 64 bits keeps interval times 1000 from overflowing for large intervals.
  return static_cast<int64_t>(since) >= static_cast<int64_t>(publish_interval_) * 1000;
}

int32_t ServiceOperations::GetPublishInterval() const {
  std::lock_guard lock(mutex_);
  return publish_interval_;
}

int32_t ServiceOperations::GetPublishWait() const {
  std::lock_guard lock(mutex_);
  if (!last_publish_) return 0;
  // Whole seconds passed are subtracted: interval 30 with 12.5 s passed gives a wait of 18; the
  // result never goes below 0.
  const int64_t wait = static_cast<int64_t>(publish_interval_) - (clock_.TickMs() - *last_publish_) / 1000;
  return wait < 0 ? 0 : static_cast<int32_t>(wait);
}

void ServiceOperations::SetPublishInterval(int32_t seconds) {
  std::lock_guard lock(mutex_);
  publish_interval_ = seconds;
}

std::string ServiceOperations::WatchedCity() const {
  std::lock_guard lock(mutex_);
  // A chosen city is reported even when the service does not, or no longer, watch it.
  if (chosen_city_) return chosen_city_->city;
  return watched_city_.value_or("");
}
int32_t ServiceOperations::WatchedType() const {
  std::lock_guard lock(mutex_);
  if (chosen_city_) return chosen_city_->type;
  return watched_type_;
}
void ServiceOperations::ForgetWatchedCity() {
  std::lock_guard lock(mutex_);
  // The chosen city stays, and the next CityChange to any city goes out.
  watched_city_.reset();
}
std::optional<CityChoice> ServiceOperations::ChosenCity() const {
  std::lock_guard lock(mutex_);
  return chosen_city_;
}
void ServiceOperations::ForgetChosenCity() {
  std::lock_guard lock(mutex_);
  chosen_city_.reset();
}
std::string ServiceOperations::LastSearchCities() const {
  std::lock_guard lock(mutex_);
  return search_cities_;
}
std::string ServiceOperations::LastSearchKeyWord1() const {
  std::lock_guard lock(mutex_);
  return search_key1_;
}
std::string ServiceOperations::LastSearchKeyWord2() const {
  std::lock_guard lock(mutex_);
  return search_key2_;
}
int32_t ServiceOperations::LastSearchType() const {
  std::lock_guard lock(mutex_);
  return search_type_;
}
bool ServiceOperations::MyMessagesMode() const {
  std::lock_guard lock(mutex_);
  return my_messages_;
}
void ServiceOperations::SetProfileValues(int32_t user_id, const std::string& number) {
  std::lock_guard lock(mutex_);
  // PublishParams and GetMyMsg read these, so they must be set before publishing or listing own
  // messages.
  login_.user_id = user_id;
  login_.number = number;
}
LoginValues ServiceOperations::GetLoginValues() const {
  std::lock_guard lock(mutex_);
  return login_;
}

}  // namespace service
