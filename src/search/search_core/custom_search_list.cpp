/*
 * Reads, describes, limits, deletes and reorders rows of CustomSearch_tbl. Rows are listed by
 * descending id, and reordering exchanges row contents under fixed ids instead of changing ids. No
 * function here catches CppSQLite3Exception, so callers handle store failures.
 */
#include "search/search_core/custom_search_list.h"

#include "search/search_core/saved_searches.h"
#include "search/search_core/short_text.h"
#include "text/split.h"

namespace search_core {
namespace {

std::string Shown(const std::string& field, std::string_view separator) {
  // Commas and semicolons become the separator before shortening; e.g. "a,b;c" with "|" shows as
  // "a|b|c".
  return ShortText(text::ReplaceAll(text::ReplaceAll(field, ",", separator), ";", separator));
}

void StoreUnder(CppSQLite3DB& db, int id, const SearchRequest& r) {
  db.execDML("update CustomSearch_tbl set type=? ,city=?,key1=?,key2=? where id=?",
             {r.msg_type, r.cities, r.key_word1, r.key_word2, id});
}

}  // namespace

std::string CustomSearchDescription(const SearchRequest& request) {
  return "在[" + ShortText(request.cities) + "]中搜索[" + Shown(request.key_word1, "|") + "]+[" +
         Shown(request.key_word2, "+") + "]";
}

std::vector<CustomSearchRow> ReadCustomSearchesNewestFirst(CppSQLite3DB& db) {
  std::vector<CustomSearchRow> rows;
  CppSQLite3Query q = db.execQuery("select * from CustomSearch_tbl order by id desc");
  for (; !q.eof(); q.nextRow()) {
    rows.push_back({q.getIntField("id"),
                    {q.getStringField("city"), q.getStringField("key1"), q.getStringField("key2"),
                     q.getIntField("type")}});
  }
  q.finalize();
  return rows;
}

std::optional<UserMessage> CustomSearchLimit(std::size_t shown) {
  // E.g. 4 rows shown allows one more; 5 or more refuses.
  if (shown < kMaxCustomSearches) return std::nullopt;
  return UserMessage{kTooManyCustomSearches, kPromptCaption};
}

void DeleteCustomSearch(CppSQLite3DB& db, int id) {
  db.execDML("delete from CustomSearch_tbl where id = ?", {id});
}

void ExchangeCustomSearches(CppSQLite3DB& db, int id_a, int id_b) {
  const std::optional<SearchRequest> a = ReadCustomSearch(db, id_a);
  const std::optional<SearchRequest> b = ReadCustomSearch(db, id_b);
  // Both searches are read into copies before either update, so the second update writes the first
  // row's old contents; a missing id writes nothing.
  if (!a || !b) return;
  StoreUnder(db, id_a, *b);
  StoreUnder(db, id_b, *a);
}

}  // namespace search_core
