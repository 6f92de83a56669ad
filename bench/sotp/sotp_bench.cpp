// Speed of the protocol library: the transport cipher beside AES-128 and memcpy, parsing of a
// notice message, and notices end to end over loopback beside raw loopback TCP.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <nettle/aes.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "deployment/settings.h"
#include "sotp/cipher.h"
#include "sotp/frame.h"
#include "sotp/message.h"
#include "sotp/session_client.h"

namespace {

// The transport key every peer of the default deployment shares.
const std::string kKey = deployment::Defaults().transport_key;

// Times one Encipher of n plain bytes into a buffer of CipherLength(n) bytes, which can be larger
// than n. Throughput counts plain bytes so that each argument compares directly with AES and
// memcpy. DoNotOptimize keeps the returned value, so the call cannot be dropped.
void BM_TeaEncipher(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> plain(n, 'a'), out(sotp::CCrypter::CipherLength(n));
  for (auto _ : state) {
    benchmark::DoNotOptimize(sotp::CCrypter::Encipher(plain.data(), n, kKey, out.data(), out.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_TeaDecipher(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> plain(n, 'a'), cipher(sotp::CCrypter::CipherLength(n)), out(n);
  // Enciphered once, outside the loop, so that every iteration deciphers the same cipher text of
  // CipherLength(n) bytes back into n bytes.
  sotp::CCrypter::Encipher(plain.data(), n, kKey, cipher.data(), cipher.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sotp::CCrypter::Decipher(cipher.data(), cipher.size(), kKey, out.data(), out.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Aes128Encrypt(benchmark::State& state) {
  // AES works on whole 16-byte blocks, so n is rounded down. For example, 300 becomes 18 × 16 =
  // 288 bytes, while 64 << 10 = 65536 is unchanged. At 300, the AES rows therefore count 12 fewer
  // bytes than the other rows.
  const size_t n = static_cast<size_t>(state.range(0)) / 16 * 16;
  std::vector<uint8_t> plain(n, 'a'), out(n);
  aes128_ctx ctx;
  // nettle reads its 16-byte AES-128 key from the start of the transport key's bytes, so both
  // ciphers are keyed from the same material.
  aes128_set_encrypt_key(&ctx, reinterpret_cast<const uint8_t*>(kKey.data()));
  for (auto _ : state) {
    // Each 16-byte block is encrypted on its own, with no chaining between blocks.
    aes128_encrypt(&ctx, n, out.data(), plain.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Aes128Decrypt(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0)) / 16 * 16;
  // The input was never encrypted, which does not matter here: the input is only fed to
  // aes128_decrypt for timing, and nothing reads the result.
  std::vector<uint8_t> cipher(n, 'a'), out(n);
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, reinterpret_cast<const uint8_t*>(kKey.data()));
  for (auto _ : state) {
    aes128_decrypt(&ctx, n, out.data(), cipher.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Memcpy(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(n, 'a'), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    // ClobberMemory makes the copied bytes count as observed, so the compiler cannot drop the
    // memcpy or merge it across iterations.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Each cipher is measured at 300 bytes, about one notice message, and at 64 KiB, a bulk buffer.
BENCHMARK(BM_TeaEncipher)->Arg(300)->Arg(64 << 10);
BENCHMARK(BM_TeaDecipher)->Arg(300)->Arg(64 << 10);
BENCHMARK(BM_Aes128Encrypt)->Arg(300)->Arg(64 << 10);
BENCHMARK(BM_Aes128Decrypt)->Arg(300)->Arg(64 << 10);
BENCHMARK(BM_Memcpy)->Arg(300)->Arg(64 << 10);

// A notice as the service pushes it (sign 2): 12 parameters, about 300 bytes.
std::string NoticeMessage(int id) {
  sotp::zavParameterMap p;
  p.Insert(sotp::zavParameter::Int("ID", id));
  p.Insert(sotp::zavParameter::Int("LineNum", id % 30));
  p.Insert(sotp::zavParameter::Int("TypeID", 1));
  p.Insert(sotp::zavParameter::Int("UserID", 100234));
  p.Insert(sotp::zavParameter::Int("CityID", 571));
  p.Insert(sotp::zavParameter::Int("GlobalID", 88000000 + id));
  p.Insert(sotp::zavParameter::Text("FromCity", "杭州"));
  p.Insert(sotp::zavParameter::Text("ToCity", "上海"));
  p.Insert(sotp::zavParameter::Text("Message", "杭州到上海 钢材20吨 求9.6米车"));
  p.Insert(sotp::zavParameter::Text("Phone", "13800138000"));
  p.Insert(sotp::zavParameter::Int("State", 0));
  p.Insert(sotp::zavParameter::Text("SendTime", "21:00"));
  // The result is the bare message without framing. BM_ParseNotice parses it as it is, and
  // NoticeStream wraps it with EncodeFrame.
  return sotp::ComposePush(2, p);
}

void BM_ParseNotice(benchmark::State& state) {
  const std::string message = NoticeMessage(1);
  for (auto _ : state) {
    // A new message object is made each iteration, so every Parse starts from an empty message,
    // and the construction is timed too.
    sotp::CPPSotp2 m;
    benchmark::DoNotOptimize(m.Parse(message.data(), message.size()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_ParseNotice);

constexpr int kNotices = 100000;

// Builds the whole stream once, before any timing. Frames are enciphered with the shared key for
// ids 0 to 99,999. GlobalID is 88,000,000 + id, so it is never 0, and every frame passes
// CountingHandler's filter.
std::string NoticeStream() {
  std::string stream;
  for (int i = 0; i < kNotices; ++i) stream += sotp::EncodeFrame(NoticeMessage(i), kKey);
  return stream;
}

// Binding to port 0 lets the kernel choose a free loopback port. getsockname then reads back the
// chosen port, which is returned through `port`.
int Listen(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 16);
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  *port = ntohs(a.sin_port);
  return fd;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // send may accept fewer bytes than asked, so the loop resumes at offset `at` until all bytes
    // are out, or stops at the first error or zero. MSG_NOSIGNAL makes a closed peer give an error
    // instead of SIGPIPE.
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

class CountingHandler : public sotp::ZavClientHandler {
 public:
  // Atomic, because the polling loop in BM_EndToEndNotices reads it while the client calls
  // ResponseArrived.
  std::atomic<int> notices{0};
  void ResponseArrived(const sotp::CPPSotp2& m) override {
    // Only sign-2 messages with a non-zero GlobalID are counted, so other responses the client
    // receives do not advance the count.
    if (m.SignOf() == 2 && m.ReadInt("GlobalID") != 0) ++notices;
  }
};

class BenchClient : public sotp::ZavSessionClient {
 public:
  explicit BenchClient(sotp::SessionOptions o) : ZavSessionClient(std::move(o)) { SetAppName("Rozozedar"); }
  // Shutdown runs when the client leaves each loop iteration. By then the handler has already been
  // unregistered.
  ~BenchClient() override { Shutdown(); }
};

// The service writes 100,000 notice frames; the client deciphers, parses and hands each to a
// handler. Timed from the first byte written to the last notice handled.
void BM_EndToEndNotices(benchmark::State& state) {
  const std::string stream = NoticeStream();
  for (auto _ : state) {
    int port = 0;
    const int listener = Listen(&port);
    sotp::SessionOptions o;
    // With no server list and a loopback fallback, the client connects to the listener just
    // opened, on its port.
    o.servers = {};
    o.fallback_server = "127.0.0.1";
    o.port = port;
    o.transport_key = kKey;
    o.probe_at_start = false;
    BenchClient client(o);
    CountingHandler handler;
    client.RegisterHandler(&handler);
    client.BeginConnecting();
    // accept4 blocks until the connection started by BeginConnecting arrives.
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    char open_request[256];
    // The open request is drained with one recv before the clock starts. The service then pushes
    // frames without answering it.
    recv(connection, open_request, sizeof open_request, 0);  // the open request
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { WriteAll(connection, stream); });
    while (handler.notices < kNotices) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto end = std::chrono::steady_clock::now();
    // The writer is joined only after the end time is taken, so waiting for the thread to exit is
    // not timed.
    writer.join();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // The handler is unregistered before it goes out of scope at the end of the iteration.
    client.UnregisterHandler(&handler);
    close(connection);
    close(listener);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNotices);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_EndToEndNotices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same bytes over loopback TCP with nothing done to them.
void BM_RawLoopbackSameBytes(benchmark::State& state) {
  // The same stream as the end-to-end run, so both rows report the same items and bytes, and their
  // times compare directly.
  const std::string stream = NoticeStream();
  for (auto _ : state) {
    int port = 0;
    const int listener = Listen(&port);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::vector<char> buffer(64 << 10);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { WriteAll(connection, stream); });
    size_t got = 0;
    while (got < stream.size()) {
      const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
      // Reading ends on error or close as well as when all bytes have arrived.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    const auto end = std::chrono::steady_clock::now();
    writer.join();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    close(connection);
    close(client);
    close(listener);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNotices);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_RawLoopbackSameBytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// BENCHMARK_MAIN supplies main(), which runs every benchmark registered above.
BENCHMARK_MAIN();
