/*
 * Wraps the SQLite C API in a connection, a cursor and an exception, and converts text between
 * UTF-8 callers and the GB18030 bytes kept in the file. Every statement goes through Compile,
 * which converts the whole SQL, prepares exactly one statement and binds its parameters. execDML
 * steps and finalises the statement at once, while execQuery steps once and hands it to a
 * CppSQLite3Query that owns it until finalize, a move or its destructor. Opening always uses the
 * store's own file layer named by the codec, and the keyed open installs the key on the handle
 * that is already open.
 */
#include "store/cppsqlite3.h"

#include <sqlite3.h>

#include <cstdlib>
#include <optional>

#include "store/page_codec.h"
#include "text/codec.h"

namespace {

constexpr const char* kDatabaseNotOpen = "Database not open";
constexpr const char* kNullStatement = "Null Virtual Machine pointer";
constexpr const char* kInvalidFieldIndex = "Invalid field index requested";
constexpr const char* kInvalidFieldName = "Invalid field name requested";
constexpr const char* kInvalidScalarQuery = "Invalid scalar query";

// Returns an empty string when there is no handle, as after an open that allocated none, or when
// the engine has no message.
std::string LastError(sqlite3* db) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  return message ? message : "";
}

// The store keeps text as GB18030; SQL keywords and names are ASCII, so converting a whole
// statement only changes the text inside its literals.
std::string ToStore(std::string_view utf8) {
  std::optional<std::string> gb = text::Utf8ToGb18030(utf8);
  // Invalid UTF-8 in a statement or parameter fails the call before anything reaches the engine,
  // instead of being stored lossily.
  if (!gb) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Text is not valid UTF-8");
  return *gb;
}

// Checks the text sqlite3_prepare_v2 leaves after the first statement; a null or empty tail counts
// as nothing left. For "select 1; " it returns true, for "select 1; select 2" it returns false at
// the 's'.
bool OnlySpaceOrSemicolons(const char* tail) {
  while (tail && *tail) {
    if (*tail == ';' || *tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n') {
      ++tail;
    } else {
      return false;
    }
  }
  return true;
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, const SqlParams& params) {
  // The count must match exactly, so a missing or extra value throws SQLITE_RANGE before anything
  // is bound; two '?' with one value gives "Statement has 2 parameters, 1 given".
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt)) {
    throw CppSQLite3Exception(SQLITE_RANGE, "Statement has " +
                                                std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                                " parameters, " + std::to_string(params.size()) + " given");
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const SqlValue& v = params[i];
    // SQLite numbers parameters from 1, so params[0] binds to the first '?'.
    int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case SqlValue::Kind::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
      case SqlValue::Kind::Integer:
        rc = sqlite3_bind_int64(stmt, index, v.integer());
        break;
      case SqlValue::Kind::Real:
        rc = sqlite3_bind_double(stmt, index, v.real());
        break;
      case SqlValue::Kind::Text: {
        std::string gb = ToStore(v.text());
        // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because gb is
        // destroyed at the end of this case.
        rc = sqlite3_bind_text(stmt, index, gb.data(), static_cast<int>(gb.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, LastError(db));
  }
}

}  // namespace

// ---- CppSQLite3Exception

CppSQLite3Exception::CppSQLite3Exception(int code, const std::string& detail)
    : code_(code),
      message_(std::string(errorCodeAsString(code)) + "[" + std::to_string(code) + "]: " + detail) {}

const char* CppSQLite3Exception::errorCodeAsString(int code) {
  switch (code) {
    case SQLITE_OK:
      return "SQLITE_OK";
    case SQLITE_ERROR:
      return "SQLITE_ERROR";
    case SQLITE_INTERNAL:
      return "SQLITE_INTERNAL";
    case SQLITE_PERM:
      return "SQLITE_PERM";
    case SQLITE_ABORT:
      return "SQLITE_ABORT";
    case SQLITE_BUSY:
      return "SQLITE_BUSY";
    case SQLITE_LOCKED:
      return "SQLITE_LOCKED";
    case SQLITE_NOMEM:
      return "SQLITE_NOMEM";
    case SQLITE_READONLY:
      return "SQLITE_READONLY";
    case SQLITE_INTERRUPT:
      return "SQLITE_INTERRUPT";
    case SQLITE_IOERR:
      return "SQLITE_IOERR";
    case SQLITE_CORRUPT:
      return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND:
      return "SQLITE_NOTFOUND";
    case SQLITE_FULL:
      return "SQLITE_FULL";
    case SQLITE_CANTOPEN:
      return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL:
      return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY:
      return "SQLITE_EMPTY";
    case SQLITE_SCHEMA:
      return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG:
      return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT:
      return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH:
      return "SQLITE_MISMATCH";
    case SQLITE_MISUSE:
      return "SQLITE_MISUSE";
    case SQLITE_NOLFS:
      return "SQLITE_NOLFS";
    case SQLITE_AUTH:
      return "SQLITE_AUTH";
    case SQLITE_FORMAT:
      return "SQLITE_FORMAT";
    case SQLITE_RANGE:
      return "SQLITE_RANGE";
    case SQLITE_ROW:
      return "SQLITE_ROW";
    case SQLITE_DONE:
      return "SQLITE_DONE";
    case CPPSQLITE_ERROR:
      return "CPPSQLITE_ERROR";
    // Only the listed primary codes have names, so extended result codes also end here.
    default:
      return "UNKNOWN_ERROR";
  }
}

// ---- CppSQLite3Query

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof)
    : db_(db), stmt_(stmt), eof_(eof), columns_(sqlite3_column_count(stmt)) {}

// The source is left without a statement and at eof, so its destructor finalises nothing and a
// later eof() on it throws the null-statement error.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), eof_(other.eof_), columns_(other.columns_) {
  other.stmt_ = nullptr;
  other.eof_ = true;
  other.columns_ = 0;
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
  // Without this check a self-move would finalise the statement and then keep the dangling
  // pointer.
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);  // a failure here is of no interest to the new owner
    db_ = other.db_;
    stmt_ = other.stmt_;
    eof_ = other.eof_;
    columns_ = other.columns_;
    other.stmt_ = nullptr;
    other.eof_ = true;
    other.columns_ = 0;
  }
  return *this;
}

// Finalise failures are dropped here because a destructor cannot report them.
CppSQLite3Query::~CppSQLite3Query() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void CppSQLite3Query::CheckStatement() const {
  if (!stmt_) throw CppSQLite3Exception(CPPSQLITE_ERROR, kNullStatement);
}

void CppSQLite3Query::CheckIndex(int index) const {
  CheckStatement();
  // Valid indexes run from 0 to columns_ - 1, where columns_ is fixed at construction from
  // sqlite3_column_count.
  if (index < 0 || index >= columns_) throw CppSQLite3Exception(CPPSQLITE_ERROR, kInvalidFieldIndex);
}

// eof_ starts as the result of the first step taken in execQuery, so a query without rows is at
// eof before any nextRow.
bool CppSQLite3Query::eof() const {
  CheckStatement();
  return eof_;
}

// On SQLITE_DONE only eof_ is set and the statement is kept for finalize. On any other result the
// statement is finalised here and stmt_ cleared, so later calls on this cursor throw the
// null-statement error.
void CppSQLite3Query::nextRow() {
  CheckStatement();
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_DONE) {
    eof_ = true;
  } else if (rc != SQLITE_ROW) {
    std::string message = LastError(db_);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw CppSQLite3Exception(rc, message);
  }
}

// A second call, or a call on a moved-from cursor, returns at once; stmt_ is cleared before any
// throw so the destructor does not finalise the statement again.
void CppSQLite3Query::finalize() {
  if (!stmt_) return;
  int rc = sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, LastError(db_));
}

int CppSQLite3Query::numFields() const {
  CheckStatement();
  return columns_;
}

// Searches linearly with an exact, case-sensitive comparison; among duplicate column names the
// first wins.
int CppSQLite3Query::fieldIndex(std::string_view name) const {
  CheckStatement();
  for (int i = 0; i < columns_; ++i) {
    const char* column = sqlite3_column_name(stmt_, i);
    if (column && name == column) return i;
  }
  throw CppSQLite3Exception(CPPSQLITE_ERROR, kInvalidFieldName);
}

std::string CppSQLite3Query::fieldName(int index) const {
  CheckIndex(index);
  const char* column = sqlite3_column_name(stmt_, index);
  return column ? column : "";
}

bool CppSQLite3Query::fieldIsNull(int index) const {
  CheckIndex(index);
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

bool CppSQLite3Query::fieldIsNull(std::string_view name) const {
  return fieldIsNull(fieldIndex(name));
}

// The value is read through sqlite3_column_int, so larger integers keep only their low 32 bits.
int CppSQLite3Query::getIntField(int index, int null_value) const {
  if (fieldIsNull(index)) return null_value;
  return sqlite3_column_int(stmt_, index);
}

int CppSQLite3Query::getIntField(std::string_view name, int null_value) const {
  return getIntField(fieldIndex(name), null_value);
}

int64_t CppSQLite3Query::getInt64Field(std::string_view name, int64_t null_value) const {
  int index = fieldIndex(name);
  if (fieldIsNull(index)) return null_value;
  return sqlite3_column_int64(stmt_, index);
}

std::string CppSQLite3Query::getStringField(int index, std::string_view null_value) const {
  if (fieldIsNull(index)) return std::string(null_value);
  // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count describes
  // this text; a null pointer gives an empty string.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  int size = sqlite3_column_bytes(stmt_, index);
  return text::Gb18030ToUtf8Lossy(std::string_view(bytes ? bytes : "", bytes ? size : 0));
}

std::string CppSQLite3Query::getStringField(std::string_view name, std::string_view null_value) const {
  return getStringField(fieldIndex(name), null_value);
}

// ---- CppSQLite3DB

CppSQLite3DB::~CppSQLite3DB() {
  close();
}

void CppSQLite3DB::open(const std::string& file_name) {
  // Any open connection is closed first, so reopening the same object keeps no earlier handle.
  close();
  // Without the codec's file layer no file is opened at all.
  const char* vfs = store::codec::VfsName();
  if (!vfs) throw CppSQLite3Exception(SQLITE_ERROR, "The store's file layer is not available");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even on failure, so its message is read and the handle
    // closed before throwing; db_ stays null.
    std::string message = LastError(db);
    sqlite3_close(db);
    throw CppSQLite3Exception(rc, message);
  }
  db_ = db;
  // Applies the remembered timeout (60000 ms, or the last setBusyTimeout value) to each new
  // handle.
  setBusyTimeout(busy_timeout_ms_);
}

void CppSQLite3DB::open(const std::string& file_name, std::string_view key) {
  open(file_name);
  std::string error;
  // The error text comes from the codec rather than from the engine.
  int rc = store::codec::InstallKey(db_, key, &error);
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, error);
}

void CppSQLite3DB::close() {
  if (!db_) return;
  sqlite3_close_v2(db_);  // a cursor still alive keeps the engine's handle until it is finalised
  db_ = nullptr;
}

void CppSQLite3DB::CheckDB() const {
  if (!db_) throw CppSQLite3Exception(CPPSQLITE_ERROR, kDatabaseNotOpen);
}

void CppSQLite3DB::setBusyTimeout(int ms) {
  // The value is kept even while closed, so a timeout set before open takes effect at the next
  // open.
  busy_timeout_ms_ = ms;
  if (db_) sqlite3_busy_timeout(db_, ms);
}

int64_t CppSQLite3DB::lastRowId() const {
  CheckDB();
  return sqlite3_last_insert_rowid(db_);
}

sqlite3_stmt* CppSQLite3DB::Compile(std::string_view sql, const SqlParams& params) {
  CheckDB();
  // The whole statement is converted, so text literals written into the SQL are stored as GB18030
  // just like bound text.
  std::string statement = ToStore(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, statement.c_str(), -1, &stmt, &tail);
  if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, LastError(db_));
  // Preparing text that holds only whitespace or a comment succeeds with a null statement; that is
  // reported as an error.
  if (!stmt) throw CppSQLite3Exception(CPPSQLITE_ERROR, "Empty statement");
  // From here this function owns the statement, and any throw finalises it before rethrowing. A
  // trailing second statement is refused because sqlite3_prepare_v2 compiles only the first.
  try {
    if (!OnlySpaceOrSemicolons(tail))
      throw CppSQLite3Exception(CPPSQLITE_ERROR, "Only one statement is allowed");
    Bind(db_, stmt, params);
  } catch (...) {
    sqlite3_finalize(stmt);
    throw;
  }
  return stmt;
}

int CppSQLite3DB::execDML(std::string_view sql) {
  return execDML(sql, {});
}

int CppSQLite3DB::execDML(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = Compile(sql, params);
  int rc = sqlite3_step(stmt);
  // A statement that yields rows is stepped only once and then finalised. The result is
  // sqlite3_changes, taken after finalising.
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    rc = sqlite3_finalize(stmt);
    if (rc == SQLITE_OK) return sqlite3_changes(db_);
    throw CppSQLite3Exception(rc, LastError(db_));
  }
  std::string message = LastError(db_);
  sqlite3_finalize(stmt);
  throw CppSQLite3Exception(rc, message);
}

CppSQLite3Query CppSQLite3DB::execQuery(std::string_view sql) {
  return execQuery(sql, {});
}

CppSQLite3Query CppSQLite3DB::execQuery(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = Compile(sql, params);
  int rc = sqlite3_step(stmt);
  // The first step is already taken, so the cursor starts on row one, or at eof when there are no
  // rows.
  if (rc == SQLITE_DONE) return CppSQLite3Query(db_, stmt, true);
  if (rc == SQLITE_ROW) return CppSQLite3Query(db_, stmt, false);
  std::string message = LastError(db_);
  sqlite3_finalize(stmt);
  throw CppSQLite3Exception(rc, message);
}

int CppSQLite3DB::execScalar(std::string_view sql) {
  return execScalar(sql, {});
}

int CppSQLite3DB::execScalar(std::string_view sql, const SqlParams& params) {
  CppSQLite3Query q = execQuery(sql, params);
  // Zero rows throw instead of returning 0.
  if (q.eof() || q.numFields() < 1) throw CppSQLite3Exception(CPPSQLITE_ERROR, kInvalidScalarQuery);
  // The value is read as text and parsed with atoi: 42 gives 42, "12abc" gives 12, "3.7" gives 3,
  // and NULL or non-numeric text gives 0.
  int value = std::atoi(q.getStringField(0, "").c_str());
  q.finalize();
  return value;
}

bool CppSQLite3DB::tableExists(std::string_view table) {
  // count(*) always returns one row, so a missing table gives 0 rather than an exception; the name
  // is bound, and converted like any other text.
  return execScalar("select count(*) from sqlite_master where type='table' and name=?",
                    {std::string(table)}) > 0;
}
