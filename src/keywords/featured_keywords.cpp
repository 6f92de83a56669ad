/*
 * Reads and edits the featured keyword table through CppSQLite3, highest id first; each function
 * catches database exceptions, logs them through store::LogStoreFailure and returns an empty or
 * absent result instead of throwing.
 */
#include "keywords/featured_keywords.h"

#include "store/store_failure.h"

namespace keywords {

std::vector<FeaturedKeyword> FeaturedKeywords(CppSQLite3DB& db) {
  std::vector<FeaturedKeyword> rows;
  try {
    CppSQLite3Query q = db.execQuery("select * from Featurekeyword_tbl order by id desc");
    for (; !q.eof(); q.nextRow()) rows.push_back({q.getIntField("id"), q.getStringField("keyword")});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the featured keywords", error);
    // Rows read before the failure are dropped, so the caller gets every row or none.
    rows.clear();
  }
  return rows;
}

std::vector<std::string> FeaturedKeywordTexts(CppSQLite3DB& db) {
  std::vector<std::string> texts;
  for (FeaturedKeyword& row : FeaturedKeywords(db)) texts.push_back(std::move(row.keyword));
  return texts;
}

void AddFeaturedKeyword(CppSQLite3DB& db, std::string_view keyword) {
  if (keyword.empty()) return;
  try {
    // Deleting any equal keyword first keeps each keyword in the table once; an existing keyword
    // is stored again under the id the insert gives it.
    db.execDML("delete from Featurekeyword_tbl where keyword = ?", {keyword});
    db.execDML("insert into Featurekeyword_tbl (keyword) values (?)", {keyword});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("adding a featured keyword", error);
  }
}

void DeleteFeaturedKeyword(CppSQLite3DB& db, int id) {
  try {
    db.execDML("delete from Featurekeyword_tbl where id = ?", {id});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("deleting a featured keyword", error);
  }
}

std::optional<size_t> MoveFeaturedKeyword(CppSQLite3DB& db, const std::vector<FeaturedKeyword>& rows,
                                          size_t index, MoveDirection direction) {
  // index is a position in rows as FeaturedKeywords returned them; an index past the end, the
  // first row moved up or the last moved down gives nullopt.
  if (index >= rows.size()) return std::nullopt;
  if (direction == MoveDirection::kUp && index == 0) return std::nullopt;
  if (direction == MoveDirection::kDown && index + 1 >= rows.size()) return std::nullopt;
  const size_t other = direction == MoveDirection::kUp ? index - 1 : index + 1;
  try {
    // The rows swap keyword texts and keep their ids: for rows (7,"a"),(5,"b"), moving index 0
    // down leaves id 7 with "b", id 5 with "a" and returns 1.
    db.execDML("update Featurekeyword_tbl set keyword=? where id=?", {rows[index].keyword, rows[other].id});
    db.execDML("update Featurekeyword_tbl set keyword=? where id=?", {rows[other].keyword, rows[index].id});
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("moving a featured keyword", error);
    return std::nullopt;
  }
  return other;
}

}  // namespace keywords
