#pragma once
// freightd's own data in a plain SQLite file in the data folder: the default store, nothing to set
// up. Every value is bound as a parameter. Used from the service's event-loop thread only.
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

#include "net/service_limits.h"
#include "storage/storage.h"

namespace freightd {

class NoticeStore final : public Storage {
 public:
  explicit NoticeStore(const std::filesystem::path& file, const WalLimits& wal = {});
  ~NoticeStore() override;
  NoticeStore(const NoticeStore&) = delete;
  NoticeStore& operator=(const NoticeStore&) = delete;

  bool Empty() const override;  // no account yet: a fresh data folder
  void Begin() override;
  void Commit() override;

  int32_t AddAccount(const Account& account, const std::string& password) override;
  std::optional<Account> FindAccount(const std::string& name) const override;
  std::optional<Account> AccountById(int32_t user_id) const override;
  std::optional<StoredPassword> PasswordOf(const std::string& name) const override;
  void SetPassword(const std::string& name, const std::string& password) override;

  int64_t AddNotice(Notice& notice) override;  // sets global_id
  std::optional<Notice> NoticeById(int64_t global_id) const override;
  bool MarkDeleted(int64_t global_id, int32_t owner) override;
  void AddExtract(int64_t global_id, int32_t user_id, const std::string& text) override;

  // The city feed: notices of a city (and type, 0 = both) up to a snapshot id, newest first.
  int32_t CountCity(int32_t city_id, int32_t type, int64_t up_to) const override;
  std::vector<Notice> CityPage(int32_t city_id, int32_t type, int64_t up_to, int32_t offset,
                               int32_t count) const override;
  std::vector<int64_t> SearchNotices(const NoticeSearch& search) const override;
  std::vector<int64_t> NoticesOf(int32_t user_id, size_t limit) const override;
  int64_t LatestId() const override;
  // How many live notices the demo simulation has made in this data folder so far.
  int64_t SimulatedCount() const override;
  void SetSimulatedCount(int64_t count) override;
  // Notices the user published since the given wall-clock millisecond.
  int32_t CountPublishedSince(int32_t user_id, int64_t since_ms) const override;
  std::optional<int64_t> LastPublishMs(int32_t user_id) const override;

  void SaveSession(const SessionRow& row) override;
  void DropSession(const std::string& session_id) override;
  void NodeSeen(const std::string& node, int64_t now_ms) override;
  void ForgetNode(const std::string& node) override;
  std::vector<SessionRow> SessionsOfLiveNodes(int64_t seen_since_ms) const override;
  bool LoggedInOnLiveNode(int32_t user_id, int64_t seen_since_ms,
                          const std::string& except_session_id) const override;

  int64_t AddReport(const CrashReport& report) override;
  int64_t AddReportFromFile(const SpooledReport& spooled) override;
  std::vector<CrashReportEntry> Reports() const override;
  std::optional<CrashReport> ReportById(int64_t id) const override;
  bool DeleteReport(int64_t id) override;
  int DeleteReportsBefore(int64_t received_before_ms) override;

 private:
  sqlite3_stmt* Prepare(const char* sql) const;
  void Exec(const char* sql);

  void CheckpointLoop(std::filesystem::path file, WalLimits wal);

  sqlite3* db_ = nullptr;
  // The write-ahead log is folded into the database on a thread of its own, so the disk flush
  // of a checkpoint seldom stalls the service's event loop; now and then (and at the end) it is
  // also emptied, so that its file does not keep the size of the largest burst of writes.
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string FormatSendTime(int64_t unix_ms);

}  // namespace freightd
