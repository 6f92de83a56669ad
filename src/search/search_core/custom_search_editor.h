#pragma once
// The customised search editor's rules: up to five chosen cities, a destinations or alternatives
// field, a keywords field and a notice type, either searched at once or stored as my search (one
// row) or, from the manager, as one of the customised searches.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_core/scope_check.h"
#include "search/search_core/search_request.h"
#include "store/cppsqlite3.h"

namespace search_core {

// The editor chooses at most this many cities.
inline constexpr std::size_t kMaxSearchCities = 5;
inline constexpr char kTooManySearchCities[] = "最多允许搜5个城市的信息";
inline constexpr char kNoSearchCity[] = "请选择搜索城市";
inline constexpr char kNoSearchKeyword[] = "至少要填写一个关键词";
inline constexpr char kMySearchSaved[] = "保存成功";

// The notice type of the editor's type combo. Both the "货源信息"/"车源信息" and the
// "即时货源"/"即时车源" wordings name freight and vehicle notices, whichever the layout offers, so
// that searching and storing never lose the chosen type; any other text means all notices.
int32_t NoticeTypeOfChoice(std::string_view choice);

struct EditorFields {
  std::vector<std::string> cities;  // as chosen, in list order
  std::string alternatives;         // destinations or alternatives, as typed
  std::string keywords;             // as typed
  std::string type_choice;          // the text of the type combo
};

// The request of the fields (cities joined with ",", alternatives with "|", keywords with "+"),
// or the message of the first missing input.
SearchOutcome ComposeEditorRequest(const EditorFields& fields);

// Search now: the fields are kept in the keyword history as typed, then the scope is checked;
// only an allowed search is recorded in the search history.
SearchOutcome EditorSearchNow(CppSQLite3DB& db, const EditorFields& fields, const SearchScope& scope);

enum class StoreTarget {
  kMySearch,      // the editor opened from the main window: replaces my search
  kCustomSearch,  // the editor opened from the manager: one more customised search
};

struct StoreResult {
  std::optional<UserMessage> message;
  bool close = false;  // the editor closes (a customised search was stored)
};

// Stores the fields; an equal customised search moves to the newest position instead of being
// kept twice. A store that fails leaves the tables unchanged and the editor open.
StoreResult StoreEditorSearch(CppSQLite3DB& db, const EditorFields& fields, StoreTarget target);

}  // namespace search_core
