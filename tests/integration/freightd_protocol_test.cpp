// freightd's answers to logged-in sessions that ask for more than they may: another user's
// private profile fields, a deleted notice's telephone, texts beyond the stored length, searches
// beyond the account's scope or the caps; and passwords kept in an older form.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>

#include "freight_service.h"
#include "password_hash.h"
#include "sotp/vocabulary.h"
#include "storage/open_storage.h"
#include "support/loopback_service.h"
#include "support/raw_sotp_session.h"

namespace {

using sotp::zavParameter;
using sotp::zavParameterMap;
using testsupport::RawSotpSession;

// Each test gets a fresh service on a loopback config. Start is kept apart from SetUp so a test
// can stop the service, edit its store, and start it again with the same config; ports is
// refreshed on each start.
class FreightdProtocol : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { service->Stop(); }
  void Start() {
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
  }
  // A session logged in to the account.
  std::unique_ptr<RawSotpSession> LoggedIn(const std::string& account, const std::string& password) {
    auto session = std::make_unique<RawSotpSession>();
    EXPECT_TRUE(session->Open(ports.tcp));
    auto answer = session->Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login(account, password));
    EXPECT_TRUE(answer && answer->ResultCode() == sotp::kResultOk) << account;
    return session;
  }

  freightd::ServiceConfig config = testsupport::LoopbackServiceConfig();
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

// A parameter counts as present when FindParam's result carries a non-empty name.
bool Has(const sotp::CPPSotp2& m, const std::string& name) {
  return !m.FindParam(name).name.empty();
}

zavParameterMap Params(std::initializer_list<zavParameter> list) {
  zavParameterMap p;
  for (const auto& parameter : list) p.Insert(parameter);
  return p;
}

// The own user id is asked for through GetUserInfo, so the same account is seen both ways. Shared
// fields must match, and the other-user answer must still drop the private fields even for one's
// own id.
TEST_F(FreightdProtocol, AnotherUsersProfileCarriesOnlyWhatTheUserInformationWindowShows) {
  auto session = LoggedIn("demo", "demo");
  // The own profile, from the login answer, keeps what the client needs of it.
  auto own = session->Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("demo", "demo"));
  ASSERT_TRUE(own);
  const int32_t user_id = own->ReadInt("UserID");
  for (const char* name : {"Account", "UserType", "Number", "LocalKeyWord", "ClientIP", "City"})
    EXPECT_TRUE(Has(*own, name)) << name;

  auto other =
      session->Call(sotp::kSignUserInfo, "GetUserInfo", Params({zavParameter::Int("UserID", user_id)}));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->ResultCode(), sotp::kResultOk);
  EXPECT_EQ(other->ReadText("Name"), own->ReadText("Name"));
  EXPECT_EQ(other->ReadText("Mobile"), own->ReadText("Mobile"));
  for (const char* shown : {"Rank", "City", "CreditSite", "YellowPages", "Phone1", "Phone2", "Mobile",
                            "NetPhone", "Name", "RealName", "Company", "Address", "WebSite"})
    EXPECT_TRUE(Has(*other, shown)) << shown;
  for (const char* hidden : {"Account", "UserID", "CardID", "VIPID", "Number", "LocalKeyWord", "UserType",
                             "Gender", "Town", "DefaultCity", "CreateCity", "SendInterval", "ClientIP"})
    EXPECT_FALSE(Has(*other, hidden)) << hidden;
}

TEST_F(FreightdProtocol, DeletedNoticesHaveNoTelephoneAndLongTextsAreRefused) {
  auto session = LoggedIn("demo", "demo");
  auto publish = [&](const std::string& text) {
    return session->Call(sotp::kSignPublish, "LogisticInfoSend",
                         Params({zavParameter::Int("Type", 1), zavParameter::Text("SendToCity", "石家庄"),
                                 zavParameter::Text("StartCity", "北京"), zavParameter::Text("Msg", text),
                                 zavParameter::Text("Tel", "13800001111")}));
  };
  std::string too_long;
  // "货" is three bytes in UTF-8 but two in GBK, so 1001 of them come to 2002 GBK bytes.
  for (int i = 0; i < 1001; ++i) too_long += "货";  // 2002 GBK bytes
  auto refused = publish(too_long);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->ResultCode(), sotp::kResultTextTooLong);
  EXPECT_FALSE(refused->ReadText("Message").empty());

  // Dropping one three-byte character leaves 1000 characters, exactly 2000 GBK bytes. So 2000 is
  // accepted and 2002 refused.
  auto published = publish(too_long.substr(3));  // 2000 GBK bytes: kept
  ASSERT_TRUE(published);
  ASSERT_EQ(published->ResultCode(), sotp::kResultOk);
  const int32_t id = published->ReadInt("GlobalID");

  auto extract = [&](const std::string& text) {
    return session->Call(sotp::kSignExtract, "ExtractMsg",
                         Params({zavParameter::Int("GlobalID", id), zavParameter::Text("Msg", text)}));
  };
  // ExtractMsg keeps the same limit: the 2002-byte text is refused and 2000 ASCII bytes pass.
  EXPECT_EQ(extract(too_long)->ResultCode(), sotp::kResultTextTooLong);
  EXPECT_EQ(extract(std::string(2000, 'x'))->ResultCode(), sotp::kResultOk);

  auto phone = [&] {
    return session->Call(sotp::kSignInfoPhone, "GetInfoPhone", Params({zavParameter::Int("MsgID", id)}));
  };
  // Before deletion the telephone is handed out as published.
  EXPECT_EQ(phone()->ReadText("Phone"), "13800001111");
  ASSERT_EQ(session->Call(sotp::kSignDeleteMine, "DeleteMyMsg", Params({zavParameter::Int("GlobalID", id)}))
                ->ResultCode(),
            sotp::kResultOk);
  // After deletion the answer says so and carries no Phone parameter at all, not just an empty
  // one.
  auto deleted = phone();
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->ResultCode(), sotp::kResultNoticeDeleted);
  EXPECT_FALSE(Has(*deleted, "Phone"));
}

// The keywords default to empty, and MsgType is always 0.
zavParameterMap SearchParams(const std::string& cities, const std::string& key1 = "",
                             const std::string& key2 = "") {
  return Params({zavParameter::Text("FromCity", cities), zavParameter::Text("KeyWord1", key1),
                 zavParameter::Text("KeyWord2", key2), zavParameter::Int("MsgType", 0)});
}

// sjz may search only 0311, and an empty list counts as out of scope for it. A repeated city is
// accepted. hebei covers 0311 and 0312 but not 0571. The last case is 0311, then 65 commas, then
// three more codes: 64 empty pieces sit between 0311 and 0312, and the search must still succeed.
TEST_F(FreightdProtocol, SearchesStayWithinTheAccountsScopeAndTheCaps) {
  const struct {
    const char* account;
    std::string cities;
    int32_t result;
  } cases[] = {
      {"sjz", "0311", sotp::kResultOk},
      {"sjz", "0311,0311", sotp::kResultOk},
      {"sjz", "", sotp::kResultOutOfScope},
      {"sjz", "0312", sotp::kResultOutOfScope},
      {"hebei", "0311,0312", sotp::kResultOk},
      {"hebei", "0571", sotp::kResultOutOfScope},
      {"demo", "0571,0311", sotp::kResultOk},
      {"demo", std::string(65, ',').replace(0, 0, "0311") + "0312,0313,0314",
       sotp::kResultOk},  // empty pieces
  };
  for (const auto& c : cases) {
    // These demo accounts use their account name as password.
    auto session = LoggedIn(c.account, c.account);
    auto answer = session->Call(sotp::kSignSearch, "SearchMsg", SearchParams(c.cities));
    ASSERT_TRUE(answer) << c.account << " " << c.cities;
    EXPECT_EQ(answer->ResultCode(), c.result) << c.account << " " << c.cities;
    if (c.result == sotp::kResultOk) {
      // An accepted search must find something; a refused one must explain itself in Message.
      EXPECT_GT(answer->ReadInt("MsgCount"), 0) << c.account << " " << c.cities;
    } else {
      EXPECT_FALSE(answer->ReadText("Message").empty());
    }
  }
  // Past the caps: refused, whatever the scope.
  auto session = LoggedIn("demo", "demo");
  std::string cities;
  // Running up to and including the cap gives one piece too many: a cap of 8 yields nine "0311,"
  // pieces. Identical cities are still counted, and the keywords are numbered so each is distinct.
  for (size_t i = 0; i <= config.protocol.max_search_cities; ++i) cities += "0311,";
  std::string words;
  for (size_t i = 0; i <= config.protocol.max_search_keywords; ++i) words += "词" + std::to_string(i) + "|";
  EXPECT_EQ(session->Call(sotp::kSignSearch, "SearchMsg", SearchParams(cities))->ResultCode(),
            sotp::kResultSearchTooLarge);
  EXPECT_EQ(session->Call(sotp::kSignSuperSearch, "SuperSearch", SearchParams("", words))->ResultCode(),
            sotp::kResultSearchTooLarge);
  // A city search lists only that city's notices, the words matched.
  auto found = session->Call(sotp::kSignSearch, "SearchMsg", SearchParams("0311", "石家庄"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ReadInt("MsgCount"), config.notices_per_city);  // every demo notice names its city
}

TEST_F(FreightdProtocol, ASessionIdServesOnlyTheConnectionThatOpenedIt) {
  auto owner = LoggedIn("demo", "demo");
  RawSotpSession other;
  ASSERT_TRUE(other.Open(ports.tcp));
  const auto own_profile = RawSotpSession::Params({zavParameter::Int("UserID", 1)});
  // The owner's id on another connection: its calls are not the owner's, and it cannot close it.
  ASSERT_TRUE(other.SendText("CALL SOTP/2.0\nSid: " + owner->SessionId() +
                             "\nCid: 7\nSign: " + std::to_string(sotp::kSignUserInfo) +
                             "\nApi: GetUserInfo\n" + sotp::BuildParamBlockOf(own_profile)));
  // Waits for the answer to call id 7, allowing up to ten seconds.
  const auto refused = other.Answer(7, std::chrono::seconds(10));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->ResultCode(), sotp::kResultSessionUnknown);
  ASSERT_TRUE(other.SendText("CLOSE SOTP/2.0\nCid: 8\nSid: " + owner->SessionId() + "\n"));
  // Skips any other messages until the CLOSE answer arrives; it fails only when nothing comes
  // within ten seconds.
  const auto close_answered = [&] {
    for (;;) {
      const auto m = other.Next(std::chrono::seconds(10));
      if (!m) return false;
      if (m->IsCloseItem()) return true;
    }
  };
  ASSERT_TRUE(close_answered());  // handled before the owner calls again
  const auto still = owner->Call(sotp::kSignUserInfo, "GetUserInfo", own_profile);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->ResultCode(), sotp::kResultOk);
  // Two sessions are left, the owner's and the other connection's own. The foreign CLOSE ended
  // neither.
  EXPECT_EQ(service->SessionCount(), 2u);
}

TEST_F(FreightdProtocol, AnOldPasswordHashStillLogsInAndIsReplacedByArgon2id) {
  // The service is stopped before its store file is edited directly.
  service->Stop();
  const auto file = config.data_dir / freightd::kStoreFileName;
  auto stored_hash = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT hash FROM accounts WHERE account = 'demo'", -1, &stmt, nullptr);
    std::string hash;
    if (sqlite3_step(stmt) == SQLITE_ROW)
      hash.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return hash;
  };
  {
    // The demo account as a store of the previous version kept it.
    const freightd::StoredPassword legacy = freightd::LegacyPassword("demo", "sixteen byte slt");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "UPDATE accounts SET salt = ?, hash = ? WHERE account = 'demo'", -1, &stmt,
                       nullptr);
    sqlite3_bind_blob(stmt, 1, legacy.salt.data(), static_cast<int>(legacy.salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 2, legacy.hash.data(), static_cast<int>(legacy.hash.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  ASSERT_EQ(stored_hash().size(), 32u);
  Start();
  RawSotpSession wrong;
  ASSERT_TRUE(wrong.Open(ports.tcp));
  // A wrong password in the legacy form must be refused and must leave the stored hash untouched.
  EXPECT_EQ(wrong.Call(sotp::kSignLogin, "AccRegister", RawSotpSession::Login("demo", "demO"))->ResultCode(),
            sotp::kResultWrongPassword);
  EXPECT_EQ(stored_hash().size(), 32u);  // a wrong password changes nothing
  // The correct password logs in and triggers the rehash. The hash is read only after the service
  // has stopped.
  LoggedIn("demo", "demo");
  service->Stop();
  // rfind from position 0 returns 0 only when the hash starts with the argon2id prefix.
  EXPECT_EQ(stored_hash().rfind("$argon2id$", 0), 0u);
  Start();
  LoggedIn("demo", "demo");  // the new hash logs in
}

}  // namespace
