/*
 * These tests check the byte-wise URL encoding and the service URLs built from the deployed web
 * host and port, each ending in a nonce taken from a clock. The fixture installs the host and port
 * before each test and puts the defaults back afterwards. A ManualClock gives a fixed tick count
 * and a fixed wall-clock second, so the nonce's tail and its random part can both be predicted.
 */
#include "service/web_endpoints.h"

#include <gtest/gtest.h>

#include <regex>

#include "deployment/settings.h"
#include "service/url_encoding.h"
#include "support/manual_clock.h"

namespace service {
namespace {

TEST(UrlEncode, KeepsAsciiLettersAndDigitsAndEscapesEveryOtherByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"张三", "%E5%BC%A0%E4%B8%89"},
      {"abcXYZ019", "abcXYZ019"},
      {"a b+c/d.e-f_g~", "a%20b%2Bc%2Fd%2Ee%2Df%5Fg%7E"},
      {std::string("a\0b", 3), "ab"},
      {"", ""},
  };
  // Every byte of a multi-byte UTF-8 character is escaped on its own as uppercase %XX, and so are
  // '-', '_', '.' and '~'.
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

class WebEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = deployment::Defaults();
    settings.web_host = "127.0.0.1";
    settings.web_port = 18888;
    deployment::Install(settings);
  }
  void TearDown() override { deployment::Install(deployment::Defaults()); }
};

TEST_F(WebEndpoints, NonceHasFourRandomNumbersAndTheTickCount) {
  testsupport::ManualClock clock(0xABCDEF12u, 1700000000);
  const std::string nonce = RequestNonce(clock);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(nonce, m,
                               std::regex("s=([0-9A-F]{4})([0-9A-F]{4})([0-9A-F]{4})([0-9A-F]{4})ABCDEF12")))
      << nonce;
  // Each of the four random groups is at most 32767, so it never needs more than four hex digits.
  for (int i = 1; i <= 4; ++i) EXPECT_LE(std::stoi(m[i].str(), nullptr, 16), 32767);
  // Seeded by the wall clock: another second gives other numbers, the same second the same ones.
  EXPECT_EQ(RequestNonce(clock), nonce);
  testsupport::ManualClock later(0xABCDEF12u, 1700000001);
  EXPECT_NE(RequestNonce(later), nonce);
}

TEST_F(WebEndpoints, QueriesCarryTheEncodedAccountOnTheDeployedHost) {
  testsupport::ManualClock clock(0x10, 1700000000);
  // The tick 0x10 comes out zero-padded to eight hex digits, 00000010, after the sixteen random
  // digits.
  EXPECT_TRUE(std::regex_match(
      UpdateQueryUrl("张三", clock),
      std::regex("http://127\\.0\\.0\\.1:18888/Update\\.aspx\\?appid=7B1D04E9C25F8A36D0E4B91F6A2C5873"
                 "&uid=%E5%BC%A0%E4%B8%89&ver=1\\.0\\.3\\.5&vercode=36&s=[0-9A-F]{16}00000010")))
      << UpdateQueryUrl("张三", clock);
  // This URL carries only the account and the nonce, with no appid or version fields.
  EXPECT_TRUE(std::regex_match(PopupAdvertUrl("demo", clock),
                               std::regex("http://127\\.0\\.0\\.1:18888/loginpopupad\\.aspx\\?uid=demo"
                                          "&s=[0-9A-F]{16}00000010")));
}

}  // namespace
}  // namespace service
