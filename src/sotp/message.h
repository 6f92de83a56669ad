#pragma once
// CPPSotp2: one parsed SOTP/2.0 message (request or response) with its kind, call id, sign,
// result code, session id, header texts and received parameters, read by name with typed reads.
// Also composes replies: ComposeSessionReply / ComposeCallReply on a parsed request, and the free
// Compose* functions for a peer that answers or pushes without a parsed request.
// Parse works on wire bytes (GB18030); every text it keeps is UTF-8. Pure functions, no I/O.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sotp/call_table.h"
#include "sotp/parameter.h"

namespace sotp {

enum ProtocolKind : int32_t {
  kProtocolNone = 0,
  kProtocolSession = 1,
  kProtocolCall = 2,
  kProtocolSpare = 3
};
enum ItemKind : int32_t { kItemOpen = 1, kItemClose = 2, kItemActive = 3, kItemCall = 10, kItemSpare = 20 };

// "%s SOTP/2.0 %d\nCid: %d\nSid: %s\n" with the first word of the item kind ("OPEN" for 1 and 10,
// "CLOSE" for 2, "ACTIVE" for 3, "UNKNOWN" otherwise). Wire bytes.
std::string ComposeSessionResponse(int32_t item_kind, int32_t result, int32_t call_id,
                                   const std::string& session_id);
// "CALL SOTP/2.0 %d\nCid: %d\nSign: %d\n" followed by the parameter block. Wire bytes.
std::string ComposeCallResponse(int32_t result, int32_t call_id, int32_t sign, const zavParameterMap& params);
// A message the service sends unasked (call id 0), e.g. a newly published notice (sign 10).
std::string ComposePush(int32_t sign, const zavParameterMap& params, int32_t result = 0);

class CPPSotp2 : public SotpCallTable2 {
 public:
  CPPSotp2() = default;
  CPPSotp2(const CPPSotp2&) = default;
  virtual ~CPPSotp2() = default;

  virtual std::string ParserName() const { return "ParserSotp"; }
  // True when the bytes are a SOTP/2.0 message; fields not found keep their initial values.
  virtual bool Parse(const char* data, size_t length);
  bool Parse(std::string_view bytes) { return Parse(bytes.data(), bytes.size()); }

  virtual bool IsSessionKind() const { return protocol_kind_ == kProtocolSession; }
  virtual bool IsCallKind() const { return protocol_kind_ == kProtocolCall; }
  virtual bool IsSpareKind() const { return protocol_kind_ == kProtocolSpare; }
  virtual bool IsOpenItem() const { return item_kind_ == kItemOpen; }
  virtual bool IsCloseItem() const { return item_kind_ == kItemClose; }
  virtual bool IsActiveItem() const { return item_kind_ == kItemActive; }
  virtual bool IsCallItem() const { return item_kind_ == kItemCall; }
  virtual bool IsSpareItem() const { return item_kind_ == kItemSpare; }
  int32_t ProtocolKindOf() const { return protocol_kind_; }
  virtual int32_t ItemKind() const { return item_kind_; }
  virtual bool CarriesResult() const { return has_result_; }
  virtual int32_t ResultCode() const { return result_code_; }
  virtual void StoreSessionId(std::string session_id) { parsed_session_id_ = std::move(session_id); }
  virtual std::string SessionIdOf() const { return parsed_session_id_; }
  virtual int32_t CallIdOf() const { return call_id_; }
  virtual void StoreSign(int32_t sign) { sign_ = sign; }
  virtual int32_t SignOf() const { return sign_; }
  virtual std::string AppNameOf() const { return parsed_app_name_; }
  virtual std::string OperationNameOf() const { return operation_; }
  virtual std::string UaAccountOf() const { return ua_account_; }
  virtual std::string UaPasswordOf() const { return ua_password_; }

  // Copy of the first received parameter of that name, else the empty parameter.
  virtual zavParameter FindParam(const std::string& name) const;
  virtual double ReadFloat(const std::string& name) const { return ReadFloatOf(FindParam(name)); }
  virtual int64_t ReadBigint(const std::string& name) const { return ReadBigintOf(FindParam(name)); }
  virtual bool ReadBool(const std::string& name) const { return ReadBoolOf(FindParam(name)); }
  virtual int32_t ReadInt(const std::string& name) const { return ReadIntOf(FindParam(name)); }
  virtual std::string ReadText(const std::string& name) const { return ReadTextOf(FindParam(name)); }
  virtual size_t ReceivedCount() const { return received_.Size(); }
  virtual const zavParameterMap& ReceivedParams() const { return received_; }
  virtual void StoreCharset(std::string charset) { SetCharset(std::move(charset)); }

  // Session response with the parsed call id.
  virtual std::string ComposeSessionReply(int32_t result, const std::string& session_id) const;
  // Call response with the parsed call id and sign and the pending (request-side) parameters,
  // which are consumed.
  virtual std::string ComposeCallReply(int32_t result);

 private:
  void ResetParse();

  zavParameterMap received_;
  int32_t protocol_kind_ = kProtocolNone;
  int32_t item_kind_ = 0;
  std::string parsed_session_id_;
  std::string parsed_app_name_;
  std::string operation_;
  int32_t call_id_ = 0;
  int32_t sign_ = 0;
  bool has_result_ = false;
  int32_t result_code_ = 0;
  std::string ua_account_;
  std::string ua_password_;
};

}  // namespace sotp
