#pragma once
// One search as the service takes it, and what an entry point hands back to its window: either a
// request to send with SearchMsg (then the summary is shown) or a message to show.
#include <cstdint>
#include <optional>
#include <string>

namespace search_core {

// Notice types searched for.
enum MsgType : int32_t {
  kAllNotices = 0,
  kFreightNotices = 1,  // "货源"
  kVehicleNotices = 2,  // "车源"
};

struct SearchRequest {
  std::string cities;     // city names joined with ","; empty: the whole country
  std::string key_word1;  // alternatives joined with "|"
  std::string key_word2;  // further words joined with "+" (or "|"); often empty
  int32_t msg_type = kAllNotices;

  bool HasCityOrKeyword() const { return !cities.empty() || !key_word1.empty() || !key_word2.empty(); }
  bool operator==(const SearchRequest&) const = default;
};

// The caption of the search windows' message boxes.
inline constexpr char kPromptCaption[] = "提示";

// A message box: its text and caption.
struct UserMessage {
  std::string text;
  std::string caption;

  bool operator==(const UserMessage&) const = default;
};

// What a window does after an entry point ran: send `request` with SearchMsg and show the
// summary, or show `message`, or (both empty) nothing at all.
struct SearchOutcome {
  std::optional<SearchRequest> request;
  std::optional<UserMessage> message;

  static SearchOutcome Send(SearchRequest r) { return {std::move(r), std::nullopt}; }
  static SearchOutcome Show(UserMessage m) { return {std::nullopt, std::move(m)}; }
  static SearchOutcome Nothing() { return {}; }
};

}  // namespace search_core
