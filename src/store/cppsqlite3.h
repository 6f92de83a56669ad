#pragma once
// The configuration store's connection, cursor and exception. Every failure throws
// CppSQLite3Exception. Text crosses this wrapper as UTF-8 and is kept in the file as GB18030,
// so older GBK readers of the store see the same bytes. Values reach SQL only as bound
// parameters ("?" placeholders); callers never format text into a statement.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Code of errors the wrapper detects itself.
inline constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception {
 public:
  // The message is "<code name>[<code>]: <detail>".
  CppSQLite3Exception(int code, const std::string& detail);

  int errorCode() const { return code_; }
  const std::string& errorMessage() const { return message_; }

  // "SQLITE_OK", "SQLITE_ERROR", ..., "CPPSQLITE_ERROR"; "UNKNOWN_ERROR" for other codes.
  static const char* errorCodeAsString(int code);

 private:
  int code_;
  std::string message_;
};

// One value bound to a "?" placeholder.
class SqlValue {
 public:
  enum class Kind { Null, Integer, Real, Text };

  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : kind_(Kind::Integer), integer_(v) {}
  SqlValue(unsigned v) : kind_(Kind::Integer), integer_(v) {}
  SqlValue(long v) : kind_(Kind::Integer), integer_(v) {}
  SqlValue(long long v) : kind_(Kind::Integer), integer_(v) {}
  SqlValue(unsigned long v) : kind_(Kind::Integer), integer_(static_cast<int64_t>(v)) {}
  SqlValue(double v) : kind_(Kind::Real), real_(v) {}
  SqlValue(const char* utf8) : kind_(Kind::Text), text_(utf8) {}
  SqlValue(std::string utf8) : kind_(Kind::Text), text_(std::move(utf8)) {}
  SqlValue(std::string_view utf8) : kind_(Kind::Text), text_(utf8) {}

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::Null;
  int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
};

using SqlParams = std::vector<SqlValue>;

// A result cursor positioned on its current row. Move-only; finalise it before it goes out of
// scope (the destructor finalises too, ignoring failures).
class CppSQLite3Query {
 public:
  CppSQLite3Query() = default;
  CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof);
  CppSQLite3Query(CppSQLite3Query&& other) noexcept;
  // Finalises this cursor (ignoring failures), then takes over the other's statement.
  CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
  CppSQLite3Query(const CppSQLite3Query&) = delete;
  CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
  ~CppSQLite3Query();

  bool eof() const;
  void nextRow();
  void finalize();

  int numFields() const;
  int fieldIndex(std::string_view name) const;  // throws "Invalid field name requested"
  std::string fieldName(int index) const;       // throws "Invalid field index requested"
  bool fieldIsNull(int index) const;
  bool fieldIsNull(std::string_view name) const;

  // The default when the value is NULL.
  int getIntField(int index, int null_value = 0) const;
  int getIntField(std::string_view name, int null_value = 0) const;
  int64_t getInt64Field(std::string_view name, int64_t null_value = 0) const;
  // Text as UTF-8 (bytes that are not GB18030 become U+FFFD); the default when NULL.
  std::string getStringField(int index, std::string_view null_value = "") const;
  std::string getStringField(std::string_view name, std::string_view null_value = "") const;

 private:
  void CheckStatement() const;
  void CheckIndex(int index) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool eof_ = true;
  int columns_ = 0;
};

class CppSQLite3DB {
 public:
  static constexpr int kBusyTimeoutMs = 60000;

  CppSQLite3DB() = default;
  CppSQLite3DB(const CppSQLite3DB&) = delete;
  CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
  ~CppSQLite3DB();

  // Opens or creates the file (name in UTF-8) without a key.
  void open(const std::string& file_name);
  // Opens, then installs the page codec with the key. On a failure of the key step the
  // connection stays open; the caller closes it.
  void open(const std::string& file_name, std::string_view key);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Statements without result rows; the number of rows changed.
  int execDML(std::string_view sql);
  int execDML(std::string_view sql, const SqlParams& params);
  // Compiles, binds and steps once.
  CppSQLite3Query execQuery(std::string_view sql);
  CppSQLite3Query execQuery(std::string_view sql, const SqlParams& params);
  // Column 0 of the first row as a decimal integer; "Invalid scalar query" without one.
  int execScalar(std::string_view sql);
  int execScalar(std::string_view sql, const SqlParams& params);
  bool tableExists(std::string_view table);

  int64_t lastRowId() const;
  void setBusyTimeout(int ms);
  // The engine's handle (for the codec's entry points and tests); null when closed.
  sqlite3* handle() const { return db_; }

 private:
  void CheckDB() const;
  sqlite3_stmt* Compile(std::string_view sql, const SqlParams& params);

  sqlite3* db_ = nullptr;
  int busy_timeout_ms_ = kBusyTimeoutMs;
};
