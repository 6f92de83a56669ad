#pragma once
// SotpCallTable2: the request side of SOTP/2.0. Holds the parameters of the next call and the
// session credentials, and turns them into request text (open, close, active, call) in wire
// bytes. Every request is shorter than kMaxRequestBytes; a longer one is refused (empty text).
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "sotp/parameter.h"

namespace sotp {

// Request kinds of BuildSessionRequest.
enum SessionKind : int32_t { kSessionOpen = 1, kSessionClose = 2, kSessionActive = 3 };

// A request (with its parameter block) must stay below this many wire bytes.
constexpr size_t kMaxRequestBytes = 2000;

// The parameter block of a map, in map order, in wire bytes:
// "Pv: name;pt=type;pl=length\nvalue\n" per parameter.
std::string BuildParamBlockOf(const zavParameterMap& params);

class SotpCallTable2 {
 public:
  SotpCallTable2() = default;
  SotpCallTable2(const SotpCallTable2& other);
  SotpCallTable2& operator=(const SotpCallTable2&) = delete;

  void PushParam(zavParameter p);
  void ReplaceParam(zavParameter p);
  void PushParams(std::initializer_list<zavParameter> list);
  void PushParams(const std::vector<zavParameter>& list);
  void DropParam(const std::string& name);
  void DropAllParams();
  size_t PendingParamCount() const;

  // Open request (with credentials when an account name is set, else the short form); empty
  // when no application name is set.
  std::string BuildOpenRequest(int32_t call_id) const;
  // Short open request with `value` as application name, or close/active request with `value`
  // as session id; empty when the value is empty.
  std::string BuildSessionRequest(int32_t kind, const std::string& value, int32_t call_id) const;
  // Parameter block of the pending parameters; they stay pending.
  std::string BuildParamBlock() const;
  // Call request with the pending parameters, which are consumed in any case. Empty when the
  // operation name is empty or the request would reach kMaxRequestBytes.
  std::string BuildCallRequest(int32_t call_id, int32_t sign, const std::string& operation);
  // The same with the given parameters instead of the pending ones (which stay untouched):
  // a call composed this way cannot pick up another thread's parameters.
  std::string BuildCallRequestWith(int32_t call_id, int32_t sign, const std::string& operation,
                                   const zavParameterMap& params) const;

  std::string Charset() const;
  void SetCharset(std::string charset);
  std::string SessionId() const;
  void SetSessionId(std::string session_id);
  std::string AppName() const;
  void SetAppName(std::string app_name);
  std::string UaAccount() const;
  void SetUaAccount(std::string account);
  std::string UaPassword() const;
  void SetUaPassword(std::string password);

  int32_t LastCallId() const { return call_id_counter_.load(); }
  void SetLastCallId(int32_t id) { call_id_counter_.store(id); }
  // Hands out the next call id (counter + 1, stored back).
  int32_t NextCallId() { return call_id_counter_.fetch_add(1) + 1; }

 protected:
  zavParameterMap params_;

 private:
  std::string CallRequestText(int32_t call_id, int32_t sign, const std::string& operation,
                              const std::string& block) const;

  mutable std::mutex fields_mutex_;
  std::string charset_ = "GBK";
  std::string session_id_;
  std::string app_name_;
  std::string account_;
  std::string password_;
  std::atomic<int32_t> call_id_counter_{0};
};

}  // namespace sotp
