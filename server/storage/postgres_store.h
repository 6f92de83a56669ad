#pragma once
// freightd's data in a PostgreSQL database (libpq), so that several service nodes can share one
// store. The schema is created and brought up to date by freightd itself when it connects. Every
// value is sent apart from the statement text. One connection, used from the service's event-loop
// thread only; a dropped connection is re-established once per statement.
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/storage.h"

namespace freightd {

class PostgresStore final : public Storage {
 public:
  // `location` is a libpq connection URI ("postgresql://user@host:port/database").
  // Throws std::runtime_error when the database cannot be reached or migrated.
  explicit PostgresStore(const std::string& location);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  // The schema version this build creates; a database at a newer one is refused.
  static int SchemaVersion();

  bool Empty() const override;
  void Begin() override;
  void Commit() override;

  int32_t AddAccount(const Account& account, const std::string& password) override;
  std::optional<Account> FindAccount(const std::string& name) const override;
  std::optional<Account> AccountById(int32_t user_id) const override;
  std::optional<StoredPassword> PasswordOf(const std::string& name) const override;
  void SetPassword(const std::string& name, const std::string& password) override;

  int64_t AddNotice(Notice& notice) override;
  std::optional<Notice> NoticeById(int64_t global_id) const override;
  bool MarkDeleted(int64_t global_id, int32_t owner) override;
  void AddExtract(int64_t global_id, int32_t user_id, const std::string& text) override;

  int32_t CountCity(int32_t city_id, int32_t type, int64_t up_to) const override;
  std::vector<Notice> CityPage(int32_t city_id, int32_t type, int64_t up_to, int32_t offset,
                               int32_t count) const override;
  std::vector<int64_t> SearchNotices(const NoticeSearch& search) const override;
  std::vector<int64_t> NoticesOf(int32_t user_id, size_t limit) const override;
  int64_t LatestId() const override;
  int64_t SimulatedCount() const override;
  void SetSimulatedCount(int64_t count) override;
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
  // Reads the dump whole: the event loop stores one report at a time, so one dump at most is held.
  int64_t AddReportFromFile(const SpooledReport& spooled) override;
  std::vector<CrashReportEntry> Reports() const override;
  std::optional<CrashReport> ReportById(int64_t id) const override;
  bool DeleteReport(int64_t id) override;
  int DeleteReportsBefore(int64_t received_before_ms) override;

  // A statement's parameter: text, or bytes sent in binary form.
  struct Param {
    Param(int64_t v) : text(std::to_string(v)) {}
    Param(int32_t v) : text(std::to_string(v)) {}
    Param(std::string v) : text(std::move(v)) {}
    Param(const char* v) : text(v) {}
    static Param Bytes(std::string v) {
      Param p(std::move(v));
      p.binary = true;
      return p;
    }
    std::string text;
    bool binary = false;
  };
  class Result;

 private:
  void Connect() const;
  void Migrate();
  // Runs one statement (prepared once per connection) and throws on an error.
  enum class ResultFormat { kText, kBinary };
  Result Run(const std::string& sql, const std::vector<Param>& params = {},
             ResultFormat format = ResultFormat::kText) const;
  void RunPlain(const char* sql) const;
  [[noreturn]] void Fail(const std::string& what) const;

  std::string location_;
  mutable PGconn* conn_ = nullptr;
  mutable bool in_transaction_ = false;
  mutable std::unordered_map<std::string, std::string> prepared_;  // statement text -> name
};

}  // namespace freightd
