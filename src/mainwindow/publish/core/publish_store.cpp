/*
 * Reads and writes the publish history table and each account's publish preferences on the shared
 * database handle, binding every value. Preferences have no table of their own: they are the
 * saved-accounts row's columns.
 */
#include "mainwindow/publish/core/publish_store.h"

#include "store/saved_accounts.h"

namespace publish {

bool PublishStore::AddHistoryOnce(const HistoryEntry& e) {
  CppSQLite3Query existing = db_.execQuery("select * from SendHistory_tbl where msg = ?", {e.content});
  // The match is on content only, so the same text with another destination or contact keeps the
  // first row's values.
  if (!existing.eof()) return false;
  // Ends the read statement before the insert runs on the same connection.
  existing.finalize();
  // Interval and tm are stored as 0, and History does not read them back.
  db_.execDML("insert into SendHistory_tbl (type,interval,tm,sendto,fromcity,msg,tel) values (?,0,0,?,?,?,?)",
              {e.type, e.destination, e.departure, e.content, e.contact});
  return true;
}

std::vector<HistoryEntry> PublishStore::History() const {
  std::vector<HistoryEntry> entries;
  CppSQLite3Query q = db_.execQuery("select * from SendHistory_tbl order by id");
  for (; !q.eof(); q.nextRow()) {
    HistoryEntry e;
    e.id = q.getInt64Field("id");
    e.type = q.getIntField("type");
    e.destination = q.getStringField("sendto");
    e.departure = q.getStringField("fromcity");
    e.content = q.getStringField("msg");
    e.contact = q.getStringField("tel");
    entries.push_back(std::move(e));
  }
  return entries;
}

void PublishStore::DeleteHistory(int64_t id) {
  db_.execDML("delete from SendHistory_tbl where id = ?", {id});
}

void PublishStore::ClearHistory() {
  db_.execDML("delete from SendHistory_tbl");
}

std::optional<PublishPreferences> PublishStore::Preferences(const std::string& account) const {
  const std::optional<store::SavedAccount> row = store::SavedAccounts(db_).Find(account);
  if (!row) return std::nullopt;
  // The account's resendinv, resendnum and isonlyemergency columns become the interval, count and
  // contact mask, in that order.
  return PublishPreferences{row->resendinv, row->resendnum, row->isonlyemergency};
}

void PublishStore::SavePreferences(const std::string& account, const PublishPreferences& p) {
  store::SavedAccounts(db_).SavePublishChoices(account, p.interval_minutes, p.count, p.contact_mask);
}

}  // namespace publish
