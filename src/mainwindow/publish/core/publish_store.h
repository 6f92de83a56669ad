#pragma once
// What the publish windows keep in the configuration store: the publish history (one row per
// distinct published content, shared by every account of the installation) and each account's
// publish preferences (re-publish interval and count, contact-choice mask). Every value is bound,
// so a notice with quotes, "--" or ";" is stored and read back verbatim.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/cppsqlite3.h"

namespace publish {

struct HistoryEntry {
  int64_t id = 0;
  int32_t type = 0;
  std::string destination, departure, content, contact;
  bool operator==(const HistoryEntry&) const = default;
};

struct PublishPreferences {
  int32_t interval_minutes = 0;  // 0: no re-publishing
  int32_t count = 0;
  int32_t contact_mask = 0;
  bool operator==(const PublishPreferences&) const = default;
};

class PublishStore {
 public:
  explicit PublishStore(CppSQLite3DB& db) : db_(db) {}

  // Adds the entry unless a row with the same content exists; true when a row was added.
  bool AddHistoryOnce(const HistoryEntry& entry);
  // Every entry, oldest first.
  std::vector<HistoryEntry> History() const;
  void DeleteHistory(int64_t id);
  void ClearHistory();

  // The stored preferences of the account; nothing when the account has no row.
  std::optional<PublishPreferences> Preferences(const std::string& account) const;
  // Updates the account's row (an account without a row keeps none).
  void SavePreferences(const std::string& account, const PublishPreferences& preferences);

 private:
  CppSQLite3DB& db_;
};

}  // namespace publish
