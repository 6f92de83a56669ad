// Protocol messages on a logged-in session of a real freightd, through a real loopback socket:
// whatever a peer sends, the service keeps answering; a message it takes for harm costs at most
// that peer's connection. The first byte chooses the form of the input:
//  - '!': the rest is sent as a whole message (session requests, broken headers);
//  - '?': the rest follows a call's header with the session's real id (parameter blocks as sent);
//  - any other: it picks a call the service knows, and the rest is read as parameters of the
//    names the service reads (name, type, value), so that every call's handling is reached.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "freight_service.h"
#include "sotp/vocabulary.h"
#include "support/raw_sotp_session.h"

namespace {

using std::chrono::milliseconds;
using testsupport::RawSotpSession;

void Check(bool holds) {
  if (!holds) std::abort();
}

freightd::ServiceConfig FuzzConfig() {
  freightd::ServiceConfig config;
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz-freightd-XXXXXX").string();
  Check(::mkdtemp(folder.data()) != nullptr);
  config.data_dir = folder;
  config.listen_address = "127.0.0.1";
  config.port = config.echo_port = config.http_port = 0;
  config.notices_per_city = 2;
  config.protocol.password_cost = {1, 8192};
  // Wrong logins and searches back to back are what fuzzing sends: nothing may slow the next input.
  config.protocol.guess_delays.address_first = config.protocol.guess_delays.pair_first = milliseconds(0);
  config.protocol.guess_delays.account_first = milliseconds(0);
  config.protocol.min_search_interval = milliseconds(0);
  config.limits.connections.max_messages_per_second = 1 << 20;
  return config;
}

struct Harness {
  Harness() : service(FuzzConfig()) { port = service.Start().tcp; }
  // A session logged in as the demo account, made again when the service closed the last one.
  RawSotpSession& Session() {
    if (!session) {
      session = std::make_unique<RawSotpSession>();
      Check(session->Open(port));
      Check(session->LogIn("demo", "demo") == std::optional<int32_t>(0));
    }
    return *session;
  }
  freightd::FreightService service;
  uint16_t port = 0;
  std::unique_ptr<RawSotpSession> session;
};

struct KnownCall {
  int32_t sign;
  const char* api;
};
constexpr KnownCall kCalls[] = {
    {sotp::kSignLogin, "AccRegister"},
    {sotp::kSignCityChange, "CityChange"},
    {sotp::kSignHistoryPage, "GetHistoryMsg"},
    {sotp::kSignSearchPage, "SearchPageMsg"},
    {sotp::kSignSearch, "SearchMsg"},
    {sotp::kSignPublish, "LogisticInfoSend"},
    {sotp::kSignRepublish, "LogisticInfoReSend"},
    {sotp::kSignUserInfo, "GetUserInfo"},
    {sotp::kSignInfoPhone, "GetInfoPhone"},
    {sotp::kSignDeleteMine, "DeleteMyMsg"},
    {sotp::kSignMyNotices, "GetMyMsg"},
    {sotp::kSignSuperSearch, "SuperSearch"},
    {sotp::kSignExtract, "ExtractMsg"},
};
constexpr const char* kNames[] = {"Account",    "City",      "CityID", "FromCity", "GlobalID", "KeyWord1",
                                  "KeyWord2",   "Msg",       "MsgID",  "MsgType",  "Page",     "Password",
                                  "SendToCity", "StartCity", "Tel",    "Type",     "UserID"};

// Parameters from bytes: a name's index, a type (text or number) and a value's length, then the value.
sotp::zavParameterMap ParamsOf(const std::string& bytes) {
  sotp::zavParameterMap params;
  for (size_t at = 0; at + 3 <= bytes.size();) {
    const char* name = kNames[static_cast<unsigned char>(bytes[at]) % std::size(kNames)];
    const bool number = bytes[at + 1] & 1;
    const size_t length = std::min<size_t>(static_cast<unsigned char>(bytes[at + 2]), bytes.size() - at - 3);
    const std::string value = bytes.substr(at + 3, length);
    at += 3 + length;
    if (number) {
      int32_t n = 0;
      std::memcpy(&n, value.data(), std::min(value.size(), sizeof n));
      params.Insert(sotp::zavParameter::Int(name, n));
    } else {
      params.Insert(sotp::zavParameter::Text(name, value));
    }
  }
  return params;
}

sotp::zavParameterMap OwnProfile() {
  return RawSotpSession::Params({sotp::zavParameter::Int("UserID", 1)});  // the demo account, seeded first
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  const std::string input(reinterpret_cast<const char*>(data), size);
  RawSotpSession& s = harness.Session();
  if (input.empty()) return 0;
  const std::string rest = input.substr(1);
  if (input[0] == '!') {
    s.SendText(rest);
  } else if (input[0] == '?') {
    s.SendText("CALL SOTP/2.0\nSid: " + s.SessionId() + "\nCid: 2000000000\n" + rest);
  } else {
    const KnownCall& call = kCalls[static_cast<unsigned char>(input[0]) % std::size(kCalls)];
    s.Send(call.sign, call.api, ParamsOf(rest));
  }
  // A known call after it: its answer shows the input was handled and the service still answers.
  // A session the input ended, logged out or replaced is made again, and must work.
  const auto healthy = s.Call(sotp::kSignUserInfo, "GetUserInfo", OwnProfile(), std::chrono::seconds(10));
  if (healthy && healthy->ResultCode() == 0) return 0;
  harness.session.reset();
  const auto again =
      harness.Session().Call(sotp::kSignUserInfo, "GetUserInfo", OwnProfile(), std::chrono::seconds(10));
  Check(again && again->ResultCode() == 0);
  return 0;
}
