/*
 * Reads and rewrites the highlight word list in Highkey_tbl. Reading goes by id, so words come
 * back in the order the last save inserted them. Saving deletes and re-inserts the whole table
 * inside one WriteTogether call.
 */
#include "keywords/highlight_keywords.h"

#include "store/store_failure.h"
#include "store/write_together.h"

namespace keywords {

std::vector<std::string> HighlightKeywords(CppSQLite3DB& db) {
  std::vector<std::string> words;
  try {
    CppSQLite3Query q = db.execQuery("select * from Highkey_tbl order by id");
    for (; !q.eof(); q.nextRow()) words.push_back(q.getStringField("keyword"));
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("reading the highlight keywords", error);
    // A failure midway drops the words read so far, so the caller gets all of them or none.
    words.clear();
  }
  return words;
}

bool SaveHighlightKeywords(CppSQLite3DB& db, const std::vector<std::string>& words) {
  try {
    store::WriteTogether(db, [&] {
      db.execDML("delete from Highkey_tbl");
      for (const std::string& word : words) {
        db.execDML("insert into Highkey_tbl (keyword) values (?)", {word});
      }
    });
    return true;
  } catch (const CppSQLite3Exception& error) {
    store::LogStoreFailure("saving the highlight keywords", error);
    return false;
  }
}

}  // namespace keywords
