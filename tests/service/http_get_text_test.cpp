/*
 * Runs HttpGetText against a real httplib server on a loopback port, and against raw sockets that
 * misbehave. The checks cover the body it returns, the headers it sends, its size limit and each
 * status code. The fixture starts the server on a thread in SetUp and waits until it runs, and
 * TearDown stops and joins it. Every failure must leave the caller's body string as it was.
 * CancelHttpRequests ends a waiting request and makes later requests fail until ResumeHttpRequests
 * is called.
 */
#include "service/http_get_text.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "service/http_cancellation.h"
#include "support/wait.h"

namespace service {
namespace {

// A socket listening on a free loopback port (written to `port`), for peers that misbehave at the
// socket level; -1 when none could be made.
int ListenOnLoopback(uint16_t& port) {
  // The zero-initialised address has port 0, so bind lets the kernel pick a free port, and
  // getsockname reads that port back.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Only a socket that was actually opened is closed.
    if (listener >= 0) close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// A real HTTP server on a loopback port, serving a few fixed answers.
class HttpGetTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/plain", [this](const httplib::Request& request, httplib::Response& response) {
      // The request headers are kept so the tests can check what HttpGetText asks for.
      last_accept_ = request.get_header_value("Accept");
      last_pragma_ = request.get_header_value("Pragma");
      response.set_content("{\"VerCode\":37}", "application/json");
    });
    server_.Get("/zero", [](const httplib::Request&, httplib::Response& response) {
      // The length 12 is given explicitly so the zero byte and "after" are part of the body; a
      // plain C string would stop at the zero.
      response.set_content(std::string("before\0after", 12), "text/plain");
    });
    server_.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        const std::string chunk(4096, 'x');
        // This sends 4 KiB chunks up to 64 MiB. The test expects kHttpTooLarge with the default
        // limit, so the client has to give up before the end.
        return offset < (64u << 20) && sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    // The server is bound before the listen thread starts, so port_ is known when Url builds
    // addresses.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waiting for is_running keeps the first request from racing the server's start.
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

TEST_F(HttpGetTextTest, AnAnswerPastItsLimitIsRefusedWhole) {
  std::string body = "untouched";
  EXPECT_EQ(HttpGetText(Url("/endless"), body), kHttpTooLarge);
  // A 5-byte limit also refuses the 14-byte JSON body.
  EXPECT_EQ(HttpGetText(Url("/plain"), body, 5), kHttpTooLarge);
  EXPECT_EQ(body, "untouched");
}

TEST_F(HttpGetTextTest, FailuresLeaveTheResultAlone) {
  std::string body = "untouched";
  // Port 1 on loopback: nobody listens, the address cannot be opened.
  EXPECT_EQ(HttpGetText("http://127.0.0.1:1/x", body), kHttpOpenFailed);
  // A malformed URL reports the same status as an address nobody listens on.
  EXPECT_EQ(HttpGetText("not a url at all", body), kHttpOpenFailed);
  EXPECT_EQ(body, "untouched");
}

// A listener that answers one request with headers promising 100 bytes, sends 4 and hangs up.
TEST(HttpGetTextBrokenAnswer, ReadThatBreaksOffIsAReadFailure) {
  uint16_t port = 0;
  const int listener = ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  std::thread server([listener] {
    // accept blocks until HttpGetText connects, and the request is read only so the answer follows
    // it.
    const int peer = accept(listener, nullptr, nullptr);
    char request[2048];
    (void)recv(peer, request, sizeof request, 0);
    // The headers promise 100 bytes, but only the 4 bytes of "part" follow before the socket
    // closes.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart";
    (void)send(peer, answer.data(), answer.size(), 0);
    close(peer);
  });
  std::string body = "untouched";
  // The short body is reported as kHttpReadFailed and is not handed back.
  EXPECT_EQ(HttpGetText("http://127.0.0.1:" + std::to_string(port) + "/", body), kHttpReadFailed);
  EXPECT_EQ(body, "untouched");
  server.join();
  close(listener);
}

// A peer that accepts and then says nothing: a request waits (up to a minute) until the program
// quits, then gives up at once; later requests fail without trying until requests resume.
TEST(HttpGetTextCancellation, QuittingEndsARequestThatWaitsOnASilentPeer) {
  uint16_t port = 0;
  const int listener = ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

  std::atomic<bool> done{false};
  std::atomic<int> status{-1};
  std::thread request([&] {
    std::string body;
    status = HttpGetText(url, body);
    done = true;
  });
  // This only completes the TCP connection. Nothing is ever sent back, so the request waits for an
  // answer.
  const int peer = accept(listener, nullptr, nullptr);  // connected; the request now waits
  ASSERT_GE(peer, 0);
  // Still unfinished after 300 ms shows the request is waiting, not failing fast.
  EXPECT_FALSE(testsupport::WaitFor([&] { return done.load(); }, std::chrono::milliseconds(300)));
  CancelHttpRequests();
  EXPECT_TRUE(testsupport::WaitFor([&] { return done.load(); }, std::chrono::seconds(5)));
  request.join();
  // A cancelled request reports kHttpOpenFailed.
  EXPECT_EQ(status.load(), kHttpOpenFailed);

  std::string body = "untouched";
  // While cancellation holds, a new request fails with the same status and leaves the body alone.
  EXPECT_EQ(HttpGetText(url, body), kHttpOpenFailed);
  EXPECT_EQ(body, "untouched");
  // Cancellation is process-wide state, so it is lifted before other tests make requests.
  ResumeHttpRequests();
  close(peer);
  close(listener);
}

}  // namespace
}  // namespace service
