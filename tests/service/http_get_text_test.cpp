#include "service/http_get_text.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "support/wait.h"

namespace service {
namespace {

// A real HTTP server on a loopback port, serving a few fixed answers.
class HttpGetTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/plain", [this](const httplib::Request& request, httplib::Response& response) {
      last_accept_ = request.get_header_value("Accept");
      last_pragma_ = request.get_header_value("Pragma");
      response.set_content("{\"VerCode\":37}", "application/json");
    });
    server_.Get("/zero", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string("before\0after", 12), "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    ASSERT_TRUE(testsupport::WaitFor([this] { return server_.is_running(); }));
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string last_accept_, last_pragma_;
};

TEST_F(HttpGetTextTest, ReadsTheBodyAndAsksPastCaches) {
  std::string body;
  EXPECT_EQ(HttpGetText(Url("/plain"), body), kHttpOk);
  EXPECT_EQ(body, "{\"VerCode\":37}");
  EXPECT_EQ(last_accept_, "*/*");
  EXPECT_EQ(last_pragma_, "no-cache");
}

TEST_F(HttpGetTextTest, CutsTheBodyAtAZeroByte) {
  std::string body = "old";
  EXPECT_EQ(HttpGetText(Url("/zero"), body), kHttpOk);
  EXPECT_EQ(body, "before");
}

TEST_F(HttpGetTextTest, AnErrorPageIsStillAnAnswer) {
  std::string body;
  EXPECT_EQ(HttpGetText(Url("/missing"), body), kHttpOk);
  EXPECT_EQ(body, "not here");
}

TEST_F(HttpGetTextTest, FailuresLeaveTheResultAlone) {
  std::string body = "untouched";
  // Port 1 on loopback: nobody listens, the address cannot be opened.
  EXPECT_EQ(HttpGetText("http://127.0.0.1:1/x", body), kHttpOpenFailed);
  EXPECT_EQ(HttpGetText("not a url at all", body), kHttpOpenFailed);
  EXPECT_EQ(body, "untouched");
}

}  // namespace
}  // namespace service
