#include "sotp/socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include "sotp/cipher.h"
#include "sotp/frame.h"
#include "support/wait.h"
#include "test_peer.h"

namespace sotp {
namespace {

using testing::ClosedPort;
using testing::TestPeer;
using testsupport::WaitFor;

using testing::kKey;

class CountingSocket : public CCESocket {
 public:
  CountingSocket() : CCESocket(kKey) {}
  ~CountingSocket() override { StopReceiving(); }
  std::atomic<int> lost{0};

 protected:
  void ConnectionLost(int) override { ++lost; }
};

std::string Take(CCESocket& s) {
  auto m = s.TakeReceived(std::chrono::seconds(10));
  return m ? *m : std::string("<nothing>");
}

TEST(SocketTest, RefusalsKeepTheirErrorNumbers) {
  CountingSocket s;
  EXPECT_EQ(s.State(), kSocketNone);
  EXPECT_EQ(s.CloseStream(), -1);
  EXPECT_FALSE(s.ConnectTo("127.0.0.1", 80));
  EXPECT_EQ(s.LastError(), kErrNotSocket);

  ASSERT_TRUE(s.OpenStream());
  EXPECT_EQ(s.State(), kSocketCreated);
  EXPECT_FALSE(s.OpenStream());
  EXPECT_EQ(s.LastError(), kErrAccess);
  EXPECT_EQ(s.SendFrame("hello", 5), -1);
  EXPECT_EQ(s.LastError(), kErrNotConnected);
  EXPECT_FALSE(s.ConnectTo("127.0.0.1", 70000));
  EXPECT_EQ(s.LastError(), kErrInvalid);
  // A failure of the system keeps the system's number.
  EXPECT_FALSE(s.ConnectTo("127.0.0.1", ClosedPort()));
  EXPECT_EQ(s.LastError(), ECONNREFUSED);
  EXPECT_EQ(s.CloseStream(), 0);
  EXPECT_EQ(s.LastError(), 0);
  EXPECT_EQ(s.State(), kSocketNone);

  TestPeer peer(kKey);
  ASSERT_TRUE(s.OpenStream());
  ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
  EXPECT_EQ(s.State(), kSocketConnected);
  EXPECT_FALSE(s.ConnectTo("127.0.0.1", peer.Port()));
  EXPECT_EQ(s.LastError(), kErrIsConnected);
  EXPECT_EQ(s.SendFrame(nullptr, 5), -1);
  EXPECT_EQ(s.LastError(), kErrFault);
  EXPECT_EQ(s.SendFrame("x", 0), -1);
  EXPECT_EQ(s.LastError(), kErrFault);
  EXPECT_EQ(s.CloseStream(), 0);
  EXPECT_TRUE(WaitFor([&] { return s.ReceiveLoopState() == kLoopStopped; }));
  EXPECT_EQ(s.lost, 0);  // closed by the client itself
}

TEST(SocketTest, FramesOverLoopback) {
  TestPeer peer(kKey);
  CountingSocket s;
  ASSERT_TRUE(s.OpenStream());
  ASSERT_TRUE(s.ConnectTo("localhost", peer.Port()));  // a host name is looked up

  // Short messages go out too (the frame is sized for the cipher text).
  for (const std::string& m : std::vector<std::string>{"a", "hello", std::string(1500, 'z')}) {
    EXPECT_EQ(s.SendFrame(m.data(), static_cast<int>(m.size())),
              static_cast<int>(CCrypter::CipherLength(m.size()) + 8));
  }
  ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == 3; }));
  EXPECT_EQ(peer.Received()[0], "a");
  EXPECT_EQ(peer.Received()[2], std::string(1500, 'z'));

  // Byte by byte, a dropped trailer, a header that is not a frame start, then good frames.
  const std::string one = EncodeFrame("first", kKey);
  for (char c : one) ASSERT_TRUE(peer.SendRaw(std::string(1, c)));
  EXPECT_EQ(Take(s), "first");
  std::string bad_trailer = EncodeFrame("sixteen bytes!", kKey);
  bad_trailer.back() = '\x7f';
  ASSERT_TRUE(peer.SendRaw(bad_trailer + "garbage" + EncodeFrame("second", kKey)));
  EXPECT_EQ(Take(s), "second");
  ASSERT_TRUE(peer.Send("third"));
  EXPECT_EQ(Take(s), "third");
  EXPECT_EQ(s.State(), kSocketConnected);
  EXPECT_EQ(s.lost, 0);
}

TEST(SocketTest, BrokenStreamsRaiseConnectionLost) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string undecipherable = EncodeFrame("some message", kKey);
  undecipherable[undecipherable.size() - 3] ^= 0x40;
  const std::string oversized("\x02\x00\x01\x08\x00\x10\x00", 7);  // 1 MiB + 8
  for (const Case& c : {Case{"undecipherable", undecipherable}, Case{"oversized", oversized},
                        Case{"peer closes", std::string()}}) {
    TestPeer peer(kKey);
    CountingSocket s;
    ASSERT_TRUE(s.OpenStream());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    ASSERT_EQ(s.SendFrame("hi", 2), 24);  // makes it the peer's current connection
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == 1; }));
    if (c.bytes.empty()) {
      peer.CloseCurrent();
    } else {
      ASSERT_TRUE(peer.SendRaw(c.bytes));
    }
    EXPECT_TRUE(WaitFor([&] { return s.lost == 1 && s.ReceiveLoopState() == kLoopStopped; })) << c.what;
    EXPECT_EQ(s.State(), kSocketNone) << c.what;
    EXPECT_EQ(s.SendFrame("hi", 2), -1) << c.what;
    EXPECT_EQ(s.LastError(), kErrNotConnected);
  }
}

// A clean end of the connection, by either side, is no error: the last error reads 0.
TEST(SocketTest, CleanClosesLeaveNoError) {
  for (const bool by_peer : {false, true}) {
    SCOPED_TRACE(by_peer ? "the peer closes" : "the client closes");
    TestPeer peer(kKey);
    CountingSocket s;
    ASSERT_TRUE(s.OpenStream());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    ASSERT_EQ(s.SendFrame("hi", 2), 24);  // makes it the peer's current connection
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == 1; }));
    if (by_peer) {
      peer.CloseCurrent();
    } else {
      ASSERT_EQ(s.CloseStream(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return s.ReceiveLoopState() == kLoopStopped; }));
    EXPECT_EQ(s.LastError(), 0);
    EXPECT_EQ(s.lost, by_peer ? 1 : 0);
  }
}

TEST(SocketTest, ConcurrentSendsNeverInterleave) {
  TestPeer peer(kKey);
  CountingSocket s;
  ASSERT_TRUE(s.OpenStream());
  ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string m =
            std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(500 + 37 * t, 'a' + t);
        ASSERT_GT(s.SendFrame(m.data(), static_cast<int>(m.size())), 0);
      }
    });
  }
  for (auto& t : senders) t.join();
  ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == kThreads * kEach; }));
  std::set<std::string> seen;
  for (const std::string& m : peer.Received()) {
    const int t = m[0] - '0';
    EXPECT_EQ(m.size(), m.find(':', 2) + 1 + 500 + 37 * t);
    seen.insert(m.substr(0, m.find(':', 2)));
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
}

// A peer that sends faster than the queue is emptied: up to the bound every message is kept, the
// message that would pass it ends the connection as a broken one, and the queue never held more.
TEST(SocketTest, ReceiveQueueBoundEndsAFloodingConnection) {
  struct Case {
    const char* what;
    ReceiveQueueLimits limits;
    int kept;  // messages of 10 bytes queued before the next one passes the bound
  };
  for (const Case& c : {Case{"messages", {5, 1u << 20}, 5}, Case{"bytes", {1000, 45}, 4}}) {
    SCOPED_TRACE(c.what);
    TestPeer peer(kKey);
    CountingSocket s;
    s.SetReceiveQueueLimits(c.limits);
    ASSERT_TRUE(s.OpenStream());
    ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
    ASSERT_EQ(s.SendFrame("hi", 2), 24);  // makes it the peer's current connection
    ASSERT_TRUE(WaitFor([&] { return peer.ReceivedCount() == 1; }));
    for (int i = 0; i < c.kept; ++i) {
      ASSERT_TRUE(peer.Send("message " + std::to_string(i) + "!"));
      ASSERT_TRUE(WaitFor([&] { return s.ReceivedCount() == static_cast<size_t>(i + 1); }));
    }
    EXPECT_EQ(s.State(), kSocketConnected);
    EXPECT_EQ(s.lost, 0);
    ASSERT_TRUE(peer.Send("one more!!"));
    EXPECT_TRUE(WaitFor([&] { return s.lost == 1 && s.ReceiveLoopState() == kLoopStopped; }));
    EXPECT_EQ(s.State(), kSocketNone);
    EXPECT_EQ(s.LastError(), ENOBUFS);
    EXPECT_EQ(s.ReceivedCount(), static_cast<size_t>(c.kept));
    EXPECT_EQ(s.ReceivedPeak().messages, static_cast<size_t>(c.kept));
    EXPECT_LE(s.ReceivedPeak().bytes, c.limits.bytes);
    // What was queued before the flood is still taken in order, and taking frees its bytes.
    EXPECT_EQ(Take(s), "message 0!");
  }
}

TEST(SocketTest, AbortEndsTheLoopLikeABrokenConnection) {
  TestPeer peer(kKey);
  CountingSocket s;
  ASSERT_TRUE(s.OpenStream());
  ASSERT_TRUE(s.ConnectTo("127.0.0.1", peer.Port()));
  s.AbortStream();
  EXPECT_TRUE(WaitFor([&] { return s.lost == 1; }));
  EXPECT_EQ(s.State(), kSocketNone);
}

}  // namespace
}  // namespace sotp
