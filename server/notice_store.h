#pragma once
// freightd's own data: accounts and notices in a plain SQLite file. Every value is bound as a
// parameter. Used from the service's event-loop thread only.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace freightd {

struct Account {
  int32_t user_id = 0;
  std::string account;
  std::string name, rank, city, town, default_city, create_city;
  std::string phone1, phone2, mobile, net_phone;
  std::string user_type = "000";
  std::string gender, card_id, company, credit_site, yellow_pages, web_site, address, real_name;
  int32_t send_interval = 30;
  std::string vip_id, number, local_keyword;
  bool locked = false;          // login answers 12
  bool test_user = false;       // may not publish (result 1)
  bool single_session = false;  // a second login is refused (result 10)
  std::string refusal;          // non-empty: login answers -1 with this text
  int32_t daily_limit = 50;     // notices per day (result 2 beyond it)
};

struct Notice {
  int64_t global_id = 0;
  int32_t type = 1;  // 1 freight, 2 vehicle
  int32_t user_id = 0;
  int32_t city_id = 0;  // area code without its leading zero
  std::string from_city, to_city, message, phone;
  std::string state = "正常";
  std::string send_time;  // "YYYY-MM-DD HH:MM:SS"
  int64_t sent_ms = 0;    // wall clock, milliseconds
};

class NoticeStore {
 public:
  explicit NoticeStore(const std::filesystem::path& file);
  ~NoticeStore();
  NoticeStore(const NoticeStore&) = delete;
  NoticeStore& operator=(const NoticeStore&) = delete;

  bool Empty() const;  // no account yet: a fresh data folder
  void Begin();
  void Commit();

  int32_t AddAccount(const Account& account, const std::string& password);
  std::optional<Account> FindAccount(const std::string& name) const;
  std::optional<Account> AccountById(int32_t user_id) const;
  bool CheckPassword(const std::string& name, const std::string& password) const;

  int64_t AddNotice(Notice& notice);  // sets global_id
  std::optional<Notice> NoticeById(int64_t global_id) const;
  bool MarkDeleted(int64_t global_id, int32_t owner);
  void AddExtract(int64_t global_id, int32_t user_id, const std::string& text);

  // The city feed: notices of a city (and type, 0 = both) up to a snapshot id, newest first.
  int32_t CountCity(int32_t city_id, int32_t type, int64_t up_to) const;
  std::vector<Notice> CityPage(int32_t city_id, int32_t type, int64_t up_to, int32_t offset,
                               int32_t count) const;
  // Candidates of a search: ids and texts of the cities (all when empty) and type, newest first.
  std::vector<std::pair<int64_t, std::string>> SearchCandidates(const std::vector<int32_t>& cities,
                                                                int32_t type, size_t limit) const;
  std::vector<int64_t> NoticesOf(int32_t user_id, size_t limit) const;
  int64_t LatestId() const;
  // How many live notices the demo simulation has made in this data folder so far.
  int64_t SimulatedCount() const;
  void SetSimulatedCount(int64_t count);
  // Notices the user published since the given wall-clock millisecond.
  int32_t CountPublishedSince(int32_t user_id, int64_t since_ms) const;
  std::optional<int64_t> LastPublishMs(int32_t user_id) const;

 private:
  sqlite3_stmt* Prepare(const char* sql) const;
  void Exec(const char* sql);

  void CheckpointLoop(std::filesystem::path file);

  sqlite3* db_ = nullptr;
  // The write-ahead log is folded into the database on a thread of its own, so the disk flush
  // of a checkpoint never stalls the service's event loop.
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string FormatSendTime(int64_t unix_ms);

}  // namespace freightd
