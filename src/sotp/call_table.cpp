/*
 * Builds SOTP/2.0 request texts from the session fields and a parameter map. A call request is a
 * head plus a parameter block with one entry per parameter, in map order. The head carries the
 * session id, or, while there is none, the application name and credentials. Every request passes
 * through Limited, so a text of kMaxRequestBytes or more comes back empty. Session fields each
 * take fields_mutex_; the parameter map is used only through its own methods.
 */
#include "sotp/call_table.h"

#include "sotp/wire_text.h"

namespace sotp {
namespace {

// Returns the request when it fits the limit, else empty text.
std::string Limited(std::string request) {
  // The size is counted in wire bytes, and a request of exactly 2000 bytes is refused too.
  if (request.size() >= kMaxRequestBytes) return std::string();
  return request;
}

}  // namespace

std::string BuildParamBlockOf(const zavParameterMap& params) {
  // The loop runs over the returned multimap, a snapshot, so parameters pushed meanwhile do not
  // change this block.
  std::multimap<std::string, zavParameter> copy = params.LockedCopy();
  std::string block;
  for (const auto& [name, p] : copy) {
    // The value is converted before its size is taken, so pl counts wire bytes, not characters.
    const std::string value = ToWire(p.AsText());
    block += "Pv: ";
    block += ToWire(name);
    block += ";pt=";
    block += TypeName(p.type);
    block += ";pl=";
    block += std::to_string(value.size());
    block += '\n';
    // The value follows its header line unescaped, then a newline; pl gives its extent.
    block += value;
    block += '\n';
  }
  return block;
}

// The fields are copied under the other table's lock. The atomic counter is copied by value
// through load and store, since atomics have no copy constructor.
SotpCallTable2::SotpCallTable2(const SotpCallTable2& other) : params_(other.params_) {
  std::lock_guard<std::mutex> lock(other.fields_mutex_);
  charset_ = other.charset_;
  session_id_ = other.session_id_;
  app_name_ = other.app_name_;
  account_ = other.account_;
  password_ = other.password_;
  call_id_counter_.store(other.call_id_counter_.load());
}

void SotpCallTable2::PushParam(zavParameter p) {
  params_.Insert(std::move(p));
}

void SotpCallTable2::ReplaceParam(zavParameter p) {
  // Removing the name before inserting makes this parameter replace those of that name, where
  // PushParam would add one beside them.
  params_.Remove(p.name);
  params_.Insert(std::move(p));
}

void SotpCallTable2::PushParams(std::initializer_list<zavParameter> list) {
  for (const zavParameter& p : list) PushParam(p);
}

void SotpCallTable2::PushParams(const std::vector<zavParameter>& list) {
  for (const zavParameter& p : list) PushParam(p);
}

void SotpCallTable2::DropParam(const std::string& name) {
  params_.Remove(name);
}
void SotpCallTable2::DropAllParams() {
  params_.Clear();
}
size_t SotpCallTable2::PendingParamCount() const {
  return params_.Size();
}

std::string SotpCallTable2::BuildOpenRequest(int32_t call_id) const {
  const std::string app = AppName();
  // Without an application name no open request is made, even when an account is set.
  if (app.empty()) return std::string();
  const std::string account = UaAccount();
  // With no account, the short open form is used, which is still size-limited.
  if (account.empty()) return BuildSessionRequest(kSessionOpen, app, call_id);
  return Limited("OPEN SOTP/2.0\nCid: " + std::to_string(call_id) + "\nApp: " + ToWire(app) +
                 "\nUa: " + ToWire(account) + ";pwd=" + ToWire(UaPassword()) + ";enc=MD5\n");
}

std::string SotpCallTable2::BuildSessionRequest(int32_t kind, const std::string& value,
                                                int32_t call_id) const {
  // An empty value refuses every kind, and the default branch refuses any unknown kind.
  if (value.empty()) return std::string();
  const std::string cid = std::to_string(call_id);
  switch (kind) {
    case kSessionOpen:
      return Limited("OPEN SOTP/2.0\nCid: " + cid + "\nApp: " + ToWire(value) + "\n");
    case kSessionClose:
      return Limited("CLOSE SOTP/2.0\nCid: " + cid + "\nSid: " + ToWire(value) + "\n");
    case kSessionActive:
      return Limited("ACTIVE SOTP/2.0\nCid: " + cid + "\nSid: " + ToWire(value) + "\n");
    default:
      return std::string();
  }
}

std::string SotpCallTable2::BuildParamBlock() const {
  return BuildParamBlockOf(params_);
}

std::string SotpCallTable2::BuildCallRequest(int32_t call_id, int32_t sign, const std::string& operation) {
  if (operation.empty()) {
    // A refused call must not leave its parameters for the next one.
    params_.Clear();
    return std::string();
  }
  std::string block = BuildParamBlockOf(params_);
  // The parameters are cleared once the block is built, whether or not the request fits, so an
  // oversized call drops its parameters too.
  params_.Clear();
  return CallRequestText(call_id, sign, operation, block);
}

std::string SotpCallTable2::BuildCallRequestWith(int32_t call_id, int32_t sign, const std::string& operation,
                                                 const zavParameterMap& params) const {
  // A refusal here leaves the pending parameters untouched, unlike BuildCallRequest.
  if (operation.empty()) return std::string();
  return CallRequestText(call_id, sign, operation, BuildParamBlockOf(params));
}

std::string SotpCallTable2::CallRequestText(int32_t call_id, int32_t sign, const std::string& operation,
                                            const std::string& block) const {
  // The session id is read once, so the choice of head and the Sid written agree even if another
  // thread sets a new id.
  const std::string sid = SessionId();
  const std::string head_tail = "Cid: " + std::to_string(call_id) + "\nSign: " + std::to_string(sign) +
                                "\nApi: " + ToWire(operation) + "\n";
  // Example: sid "ab", call 3, sign 6, operation "X" gives "CALL SOTP/2.0\nSid: ab\nCid: 3\nSign:
  // 6\nApi: X\n" followed by the block.
  if (!sid.empty()) return Limited("CALL SOTP/2.0\nSid: " + ToWire(sid) + "\n" + head_tail + block);
  // Without a session, the call carries the application name and credentials itself, with an empty
  // enc value.
  return Limited("CALL SOTP/2.0\nApp: " + ToWire(AppName()) + "\nUa: " + ToWire(UaAccount()) +
                 ";pwd=" + ToWire(UaPassword()) + ";enc=\n" + head_tail + block);
}

std::string SotpCallTable2::Charset() const {
  // Each accessor copies or replaces its field under fields_mutex_, so a reader gets a whole value
  // while another thread sets it. The charset starts as "GBK".
  std::lock_guard<std::mutex> lock(fields_mutex_);
  return charset_;
}
void SotpCallTable2::SetCharset(std::string charset) {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  charset_ = std::move(charset);
}
std::string SotpCallTable2::SessionId() const {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  return session_id_;
}
void SotpCallTable2::SetSessionId(std::string session_id) {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  session_id_ = std::move(session_id);
}
std::string SotpCallTable2::AppName() const {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  return app_name_;
}
void SotpCallTable2::SetAppName(std::string app_name) {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  app_name_ = std::move(app_name);
}
std::string SotpCallTable2::UaAccount() const {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  return account_;
}
void SotpCallTable2::SetUaAccount(std::string account) {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  account_ = std::move(account);
}
std::string SotpCallTable2::UaPassword() const {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  return password_;
}
void SotpCallTable2::SetUaPassword(std::string password) {
  std::lock_guard<std::mutex> lock(fields_mutex_);
  password_ = std::move(password);
}

}  // namespace sotp
