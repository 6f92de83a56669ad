/*
 * Turns the customised search editor's fields into a request and either runs it or stores it.
 * ComposeEditorRequest is the shared first step, so searching and storing reject the same input
 * with the same message. Each store replaces rows inside store::WriteTogether, so its delete and
 * insert succeed or fail as one.
 */
#include "search/search_core/custom_search_editor.h"

#include "search/search_core/field_conversion.h"
#include "search/search_core/keyword_history.h"
#include "search/search_core/search_entry_points.h"
#include "store/store_failure.h"
#include "store/write_together.h"
#include "text/split.h"

namespace search_core {
namespace {

// Both replace a row: the delete and the insert stand or fall together, so that a failed insert
// does not lose the row it was to replace.
void StoreMySearch(CppSQLite3DB& db, const SearchRequest& r) {
  store::WriteTogether(db, [&] {
    db.execDML("delete from MySearch_tbl");
    db.execDML("insert into MySearch_tbl (type,city,key1,key2) values (?,?,?,?)",
               {r.msg_type, r.cities, r.key_word1, r.key_word2});
  });
}

void StoreCustomSearch(CppSQLite3DB& db, const SearchRequest& r) {
  const SqlParams values{r.msg_type, r.cities, r.key_word1, r.key_word2};
  store::WriteTogether(db, [&] {
    // An identical earlier row is deleted and the search inserted anew, so the same search is not
    // kept twice.
    db.execDML("delete from CustomSearch_tbl where type=? and city=? and key1=? and key2=?", values);
    db.execDML("insert into CustomSearch_tbl (type,city,key1,key2) values (?,?,?,?)", values);
  });
}

}  // namespace

int32_t NoticeTypeOfChoice(std::string_view choice) {
  if (choice == "货源信息" || choice == "即时货源") return kFreightNotices;
  if (choice == "车源信息" || choice == "即时车源") return kVehicleNotices;
  return kAllNotices;
}

SearchOutcome ComposeEditorRequest(const EditorFields& fields) {
  const std::string cities = text::Join(fields.cities, ",");
  // Cities are checked before keywords, so with both missing only the city message is shown.
  if (cities.empty()) return SearchOutcome::Show({kNoSearchCity, kPromptCaption});
  if (fields.alternatives.empty() && fields.keywords.empty()) {
    return SearchOutcome::Show({kNoSearchKeyword, kPromptCaption});
  }
  return SearchOutcome::Send({cities, AlternativesKeyWord(fields.alternatives),
                              AllWordsKeyWord(fields.keywords), NoticeTypeOfChoice(fields.type_choice)});
}

SearchOutcome EditorSearchNow(CppSQLite3DB& db, const EditorFields& fields, const SearchScope& scope) {
  SearchOutcome composed = ComposeEditorRequest(fields);
  // A rejected composition returns its message before any keyword history is written.
  if (!composed.request) return composed;
  // The keyword history takes the fields as typed, before conversion, and is written even when the
  // scope check in RunEditorSearch refuses the search.
  RecordKeyword(db, fields.alternatives);
  RecordKeyword(db, fields.keywords);
  return RunEditorSearch(db, *composed.request, scope);
}

StoreResult StoreEditorSearch(CppSQLite3DB& db, const EditorFields& fields, StoreTarget target) {
  SearchOutcome composed = ComposeEditorRequest(fields);
  if (!composed.request) return {composed.message, false};
  try {
    if (target == StoreTarget::kCustomSearch) {
      StoreCustomSearch(db, *composed.request);
      // A customised search closes the editor without a message; my search keeps it open and shows
      // kMySearchSaved.
      return {std::nullopt, true};
    }
    StoreMySearch(db, *composed.request);
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving a custom search", error);
    // An empty result: no message, and the editor stays open.
    return {};
  }
  return {UserMessage{kMySearchSaved, kPromptCaption}, false};
}

}  // namespace search_core
