/*
 * Runs Perform against a local cpp-httplib server whose routes misbehave in chosen ways, and
 * checks that each case ends in its own Outcome. In every case the received count must match what
 * the sink got. The server binds a free loopback port, serves from its own thread and is stopped
 * in the destructor. An atomic flag ends the endless and stalled bodies so the server thread can
 * be joined. Other tests cover schemes refused before connecting, cancellation through the policy,
 * and a sink that rejects bytes.
 */
#include "http/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/wait.h"

namespace http {
namespace {

using namespace std::chrono_literals;

// A real HTTP server on loopback with the answers a hostile host gives.
class HostileHost {
 public:
  HostileHost() {
    server_.Get("/small", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("{\"VerCode\":37}", "application/json");
    });
    // A body without a length that never ends (bounded by the stop flag for the test's sake).
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
      // The provider returns false once stopping_ is set, which ends the chunked body; until then
      // it writes 4096-byte chunks for as long as writes succeed.
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(4096, 'x');
        return !stopping_ && sink.write(chunk.data(), chunk.size());
      });
    });
    // A length announced past any answer's limit.
    server_.Get("/announced-large", [](const httplib::Request&, httplib::Response& response) {
      // Announces a length of 1 << 30 bytes (1 GiB) but writes at most 4096 bytes per call; the
      // test expects a refusal with zero bytes received.
      response.set_content_provider(1 << 30, "application/octet-stream",
                                    [](size_t, size_t length, httplib::DataSink& sink) {
                                      const std::string chunk(std::min<size_t>(length, 4096), 'y');
                                      return sink.write(chunk.data(), chunk.size());
                                    });
    });
    // Accepts, answers the headers, then sends nothing.
    server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
      // Each call writes nothing and sleeps 20 ms, so the headers arrive but no body byte ever
      // does; the flag ends the loop within one sleep.
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink&) {
        std::this_thread::sleep_for(20ms);
        return !stopping_;
      });
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file:///etc/passwd");
    });
    server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("ftp://127.0.0.1:21/pub/x");
    });
    // Redirects to itself, so only a redirect limit ends it.
    server_.Get("/loop",
                [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
    server_.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      // /hop/N redirects N+1 times in all: /hop/1 goes to /hop/0 and then to /small (two
      // redirects, allowed), while /hop/5 needs six and is refused.
      const int left = std::stoi(request.matches[1]);
      response.set_redirect(left == 0 ? "/small" : "/hop/" + std::to_string(left - 1));
    });
    // Binding any free port avoids clashes between runs; the port is kept for Url.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits until the listen loop runs, so the first request does not fail to connect.
    EXPECT_TRUE(testsupport::WaitFor([this] { return server_.is_running(); }));
  }
  ~HostileHost() {
    // Setting the flag before stop() lets any provider still running return false, so the server
    // thread ends and join returns.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

Request Get(const std::string& url) {
  Request request;
  request.url = url;
  return request;
}

Policy SmallPolicy() {
  Policy policy;
  // Bodies are limited to kAnswerBodyLimit and the whole exchange to 1.5 s, so the stalled route
  // times out quickly.
  policy.body_limit = kAnswerBodyLimit;
  policy.total_deadline = 1500ms;
  return policy;
}

TEST(HttpClientTest, EveryAbuseEndsInItsOwnRefusal) {
  HostileHost host;
  const struct {
    const char* path;
    Outcome outcome;
    // most_received is an upper bound: 14 is the length of /small's JSON body, and /endless may
    // stop at exactly the body limit.
    uint64_t most_received;
  } cases[] = {
      {"/small", Outcome::kOk, 14},
      {"/hop/1", Outcome::kOk, 14},  // two redirects: within the policy
      {"/endless", Outcome::kTooLarge, kAnswerBodyLimit},
      {"/announced-large", Outcome::kTooLarge, 0},
      {"/to-file", Outcome::kRedirectRefused, 0},
      {"/to-ftp", Outcome::kRedirectRefused, 0},
      {"/loop", Outcome::kTooManyRedirects, 0},
      {"/hop/5", Outcome::kTooManyRedirects, 0},
      {"/stalled", Outcome::kTimedOut, 0},
  };
  for (const auto& c : cases) {
    std::string body;
    const auto started = std::chrono::steady_clock::now();
    const Result result = Perform(Get(host.Url(c.path)), SmallPolicy(), [&body](std::string_view bytes) {
      body.append(bytes);
      return true;
    });
    EXPECT_EQ(result.outcome, c.outcome) << c.path << ": " << OutcomeName(result.outcome);
    EXPECT_LE(result.received, c.most_received) << c.path;
    // The sink appends every piece and accepts it, so received must equal what the sink was
    // handed.
    EXPECT_EQ(body.size(), result.received) << c.path;
    // Each refusal is prompt: well within the total deadline plus a margin for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.path;
  }
}

TEST(HttpClientTest, AddressesOtherThanHttpAreRefusedBeforeAnyConnection) {
  // These schemes must be refused as kBadAddress; the next line expects a closed loopback port to
  // give kNotConnected instead.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    const Result result = Perform(Get(url), SmallPolicy(), {});
    EXPECT_EQ(result.outcome, Outcome::kBadAddress) << url << ": " << OutcomeName(result.outcome);
  }
  EXPECT_EQ(Perform(Get("http://127.0.0.1:1/"), SmallPolicy(), {}).outcome, Outcome::kNotConnected);
}

TEST(HttpClientTest, CancellationEndsAStalledRequestAtOnce) {
  HostileHost host;
  std::atomic<bool> cancel{false};
  Policy policy = SmallPolicy();
  // With a 60 s deadline, only cancellation can end the stalled request within the 10 s the test
  // allows.
  policy.total_deadline = 60s;
  // A thread sets this flag after 200 ms; the flag stays set, so the later request is refused as
  // cancelled too.
  policy.cancelled = [&cancel] { return cancel.load(); };
  std::thread quitter([&cancel] {
    std::this_thread::sleep_for(200ms);
    cancel = true;
  });
  const auto started = std::chrono::steady_clock::now();
  const Result result = Perform(Get(host.Url("/stalled")), policy, {});
  quitter.join();
  EXPECT_EQ(result.outcome, Outcome::kCancelled) << OutcomeName(result.outcome);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  // Once cancelled, a new request does not even start.
  EXPECT_EQ(Perform(Get(host.Url("/small")), policy, {}).outcome, Outcome::kCancelled);
}

TEST(HttpClientTest, ASinkThatCannotKeepTheBytesEndsTheRequest) {
  HostileHost host;
  // The sink refuses the first bytes; received stays zero, so declined bytes are not counted.
  const Result result =
      Perform(Get(host.Url("/small")), SmallPolicy(), [](std::string_view) { return false; });
  EXPECT_EQ(result.outcome, Outcome::kSinkFailed);
  EXPECT_EQ(result.received, 0u);
}

}  // namespace
}  // namespace http
