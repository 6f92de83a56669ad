// freightd's outer edges: bad frames, echo probes, the web endpoints and simulated traffic.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "deployment/settings.h"
#include "freight_service.h"
#include "service/http_get_text.h"
#include "service/zav_base_client.h"
#include "sotp/frame.h"
#include "support/isolation.h"
#include "support/loopback_connect.h"
#include "support/loopback_service.h"
#include "support/loopback_session.h"
#include "support/wait.h"

namespace {

class FreightdEdges : public ::testing::Test {
 protected:
  // Every test starts with a simulate rate of 0, so no simulated traffic runs unless a test stops
  // the service and calls Start again with a rate.
  void SetUp() override { Start(0); }
  void TearDown() override { service->Stop(); }
  // Builds a fresh config on each call, so a restart picks up whatever report_retention_days holds
  // at that moment; the ports are the ones the service reports back from Start.
  void Start(double simulate) {
    config = testsupport::LoopbackServiceConfig();
    config.simulate_rate = simulate;
    config.limits.reports.retention_days = report_retention_days;
    service = std::make_unique<freightd::FreightService>(config);
    ports = service->Start();
  }
  std::string Web(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(ports.http) + path;
  }

  freightd::ServiceConfig config;
  // Only Start reads this, so a test must change it before restarting for the new value to take
  // effect.
  int report_retention_days = freightd::ReportLimits().retention_days;
  std::unique_ptr<freightd::FreightService> service;
  freightd::ListeningPorts ports;
};

// A raw TCP connection to the service, whose reads give up after 10 s.
int Connect(uint16_t port) {
  const int fd = testsupport::ConnectFrom("127.0.0.1", port);
  // A failed connect gives -1 back unchanged, so callers can tell it apart from a socket.
  if (fd < 0) return -1;
  // The 10 s receive timeout keeps ClosedByPeer and the read loops from blocking for ever on a
  // service that stays silent.
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

// True when the service closed the connection (read gives end of stream).
bool ClosedByPeer(int fd) {
  // Reads until recv gives 0 (peer closed) or fails. Data that does arrive is thrown away, so a
  // reply sent before the close still counts as closed.
  char buffer[512];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    // Any recv error, not only the timeout, is taken as still open.
    if (n < 0) return false;  // timed out: still open
  }
}

// Opens a connection, sends an OPEN message framed with the deployment's transport key, and
// returns the first whole message read back. It returns an empty string if the connection ends or
// fails first. *fd is set either way, so the caller can close it.
std::string Open(uint16_t port, int* fd) {
  *fd = Connect(port);
  const std::string key = deployment::Current().transport_key;
  const std::string frame = sotp::EncodeFrame("OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n", key);
  send(*fd, frame.data(), frame.size(), 0);
  sotp::FrameReader reader(key);
  std::string plaintext;
  char buffer[512];
  // Next is asked before each read, so a message already buffered by an earlier Feed is returned
  // without another recv.
  while (reader.Next(&plaintext) != sotp::FrameReader::Status::kMessage) {
    const ssize_t n = recv(*fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    reader.Feed(buffer, static_cast<size_t>(n));
  }
  return plaintext;
}

TEST_F(FreightdEdges, BadFramesCostOnlyTheirConnection) {
  const std::string key = deployment::Current().transport_key;
  const std::string bad_inputs[] = {
      // A frame whose cipher text does not decipher.
      std::string("\x02\x00\x01\x10\x00\x00\x00", 7) + std::string(16, 'x') + "\x03",
      // A frame that announces far more than any message.
      std::string("\x02\x00\x01\x00\x00\x00\x7f", 7) + std::string(64, 'y'),
  };
  // Each bad input gets its own freshly opened session, so a close can only come from that input.
  for (const auto& bad : bad_inputs) {
    int fd = -1;
    ASSERT_NE(Open(ports.tcp, &fd), "");
    send(fd, bad.data(), bad.size(), 0);
    EXPECT_TRUE(ClosedByPeer(fd));
    close(fd);
  }
  // Text that is no message and a header that is no frame start are skipped; the session lives on.
  int fd = -1;
  const std::string opened = Open(ports.tcp, &fd);
  // A good open reply starts with result code 0 and carries the session id after "Sid: ".
  ASSERT_NE(opened.find("OPEN SOTP/2.0 0"), std::string::npos) << opened;
  const std::string junk = std::string("garbage") + sotp::EncodeFrame("not a message at all", key);
  send(fd, junk.data(), junk.size(), 0);
  // Takes the 32 characters after "Sid: "; the ACTIVE message below must carry this id.
  const std::string sid = opened.substr(opened.find("Sid: ") + 5, 32);
  const std::string active = sotp::EncodeFrame("ACTIVE SOTP/2.0\nCid: 2\nSid: " + sid + "\n", key);
  send(fd, active.data(), active.size(), 0);
  sotp::FrameReader reader(key);
  std::string reply;
  char buffer[512];
  // ASSERT_GT stops the test if the service closes the connection instead of answering the
  // junk-then-ACTIVE sequence.
  while (reader.Next(&reply) != sotp::FrameReader::Status::kMessage) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    reader.Feed(buffer, static_cast<size_t>(n));
  }
  // rfind at position 0 is a prefix test: the reply must begin with the ACTIVE line and result 0.
  EXPECT_EQ(reply.rfind("ACTIVE SOTP/2.0 0\n", 0), 0u) << reply;
  close(fd);
  // Once the client closes, the service must drop the session; WaitFor polls until the count
  // reaches zero.
  EXPECT_TRUE(testsupport::WaitFor([&] { return service->SessionCount() == 0; }));
}

// Only one datagram is read, so the three-byte packet sent first must get no answer, or the
// 14-byte check would see its reply instead.
TEST_F(FreightdEdges, EchoAnswersCarryTheProbeTick) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(ports.udp);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const unsigned char wrong[] = {1, 2, 3};
  sendto(fd, wrong, sizeof wrong, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The answer is expected to be 14 bytes, two more than this probe. The four bytes at indexes 7
  // to 10 here must come back at indexes 9 to 12.
  const unsigned char probe[12] = {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x44, 0x33, 0x22, 0x11, 0x03};
  sendto(fd, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  unsigned char answer[64];
  const ssize_t n = recv(fd, answer, sizeof answer, 0);
  close(fd);
  ASSERT_EQ(n, 14);
  EXPECT_EQ(answer[9], 0x44);
  EXPECT_EQ(answer[10], 0x33);
  EXPECT_EQ(answer[11], 0x22);
  EXPECT_EQ(answer[12], 0x11);
}

TEST_F(FreightdEdges, WebEndpointsServeReleaseAdvertsInstallersAndTakeReports) {
  std::string body;
  // Before any release is set, the update answer carries VerCode 36, and the advert list is an
  // empty JSON array.
  ASSERT_EQ(service::HttpGetText(Web("/Update.aspx?appid=x&uid=demo&s=1"), body), service::kHttpOk);
  EXPECT_NE(body.find("\"VerCode\":36"), std::string::npos) << body;
  ASSERT_EQ(service::HttpGetText(Web("/loginpopupad.aspx?uid=demo"), body), service::kHttpOk);
  EXPECT_EQ(body, "[]");

  // Writes an installer straight into the data folder's syslog directory; the service must serve
  // it byte for byte.
  std::ofstream(config.data_dir / "syslog" / "assistant-setup.exe") << "installer bytes";
  httplib::Client web("127.0.0.1", ports.http);
  auto installer = web.Get("/syslog/assistant-setup.exe");
  ASSERT_TRUE(installer);
  EXPECT_EQ(installer->body, "installer bytes");
  // An encoded ../, a dot file and an absent name must each give 404.
  for (const char* path : {"/syslog/..%2Ffreightd.db", "/syslog/.hidden", "/syslog/missing.exe"}) {
    auto refused = web.Get(path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404) << path;
  }

  std::string token;
  // The admin token is read from the data folder; every admin request passes it in X-Admin-Token.
  std::getline(std::ifstream(config.data_dir / "admin.token"), token);
  httplib::Client admin("127.0.0.1", ports.admin);
  const httplib::Headers headers = {{"X-Admin-Token", token}};

  // The listing shows the text fields on one line, cleaned and cut to 259 bytes; the dump comes
  // back byte for byte under the name listed.
  const std::string dump("MDMP\0\xff\r\n...", 11);
  // The user name carries CR LF, the machine name is 300 bytes, and the file name starts with
  // ../../. The regex below expects CR and LF as '_', the machine cut to 259 'm', and a stored
  // name of a stamp, a number and "_.._VOVuzozo.dmp".
  httplib::MultipartFormDataItems items = {{"UserName", "demo\r\nX-Forged: 1", "", ""},
                                           {"Machine", std::string(300, 'm'), "", ""},
                                           {"dump", dump, "../../VOVuzozo.dmp", "application/octet-stream"}};
  auto uploaded = web.Post("/report.ashx", items);
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->status, 200);
  // A form with no file part is refused with 400.
  auto refused = web.Post("/report.ashx", httplib::MultipartFormDataItems{{"UserName", "demo", "", ""}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);  // no file: nothing stored
  auto listed = admin.Get("/reports", headers);
  ASSERT_TRUE(listed);
  std::smatch line;
  // regex_match must cover the whole body, so the listing holds exactly one line: the refused
  // upload stored nothing.
  ASSERT_TRUE(
      std::regex_match(listed->body, line,
                       std::regex("(\\d+-\\d+-_\\.\\._VOVuzozo\\.dmp) 11 bytes UserName=demo__X-Forged: 1 "
                                  "Machine=m{259}\n")))
      << listed->body;
  const std::string name = line[1];
  auto fetched = admin.Get("/report", httplib::Params{{"name", name}}, headers);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->status, 200);
  // Compared as std::string, so the embedded NUL and the 0xff byte both count.
  EXPECT_TRUE(fetched->body == dump) << fetched->body.size() << " bytes";
  // The lookup must need the exact listed name. An empty name gives 404. So does the bare file
  // name, the name with an extra leading digit, and one with another middle number.
  const std::string other_stamp = "1" + name;
  for (const std::string& wrong : {std::string(), std::string("VOVuzozo.dmp"), other_stamp,
                                   name.substr(0, name.find('-') + 1) + "999-_.._VOVuzozo.dmp"}) {
    auto missing = admin.Get("/report", httplib::Params{{"name", wrong}}, headers);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404) << wrong;
  }
  // Uploaded reports leave no "reports" folder in the data directory.
  EXPECT_FALSE(std::filesystem::exists(config.data_dir / "reports"));

  // An operator sets a newer release; the update query announces it.
  auto set =
      admin.Post("/release", headers,
                 httplib::Params{{"vercode", "37"}, {"url", "http://127.0.0.1/new"}, {"name", "1.0.3.6"}});
  // After the release post, the next update query answers VerCode 37, here even without the appid
  // and s parameters.
  ASSERT_TRUE(set);
  ASSERT_EQ(set->status, 200);
  ASSERT_EQ(service::HttpGetText(Web("/Update.aspx?uid=demo"), body), service::kHttpOk);
  EXPECT_NE(body.find("\"VerCode\":37"), std::string::npos) << body;
  // A body that is not valid JSON is refused with 400.
  auto bad = admin.Post("/adverts", headers, "{not json", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

TEST_F(FreightdEdges, ReportsKeptAsFilesByAnEarlierVersionMoveIntoTheStore) {
  // Stops the running service, then seeds its reports folder with dumps and .fields files. It
  // restarts and expects the folder gone and both reports listed with their fields.
  service->Stop();
  const auto folder = config.data_dir / "reports";
  std::filesystem::create_directories(folder);
  // Entries are written newest stamp first, but the listing shows them oldest first. The second
  // dump holds a NUL, so its 11-byte size checks a binary move.
  const struct {
    const char* name;
    std::string dump, fields;
  } files[] = {
      {"1700000000500-1-VOVuzozo.dmp", std::string("second\0dump", 11), "UserName=zhang3\nSerial=1.0.3.5\n"},
      {"1700000000000-0-VOVuzozo.dmp", "first", "UserName=demo\n"},
  };
  for (const auto& file : files) {
    // Binary mode writes the embedded NUL as is.
    std::ofstream(folder / file.name, std::ios::binary) << file.dump;
    std::ofstream(folder / (std::string(file.name) + ".fields"), std::ios::binary) << file.fields;
  }
  // Their stamps are years old: kept for ever here, so that the move is what the test sees.
  report_retention_days = 0;
  // Start copies report_retention_days into the config, so the 0 set above applies to this run.
  Start(0);
  // The old folder must be gone once its files are taken in.
  EXPECT_FALSE(std::filesystem::exists(folder));

  std::string token;
  std::getline(std::ifstream(config.data_dir / "admin.token"), token);
  httplib::Client admin("127.0.0.1", ports.admin);
  const httplib::Headers headers = {{"X-Admin-Token", token}};
  auto listed = admin.Get("/reports", headers);
  ASSERT_TRUE(listed);
  std::smatch lines;
  // The number after each stamp may change, but the stamps stay. Each report's fields come out on
  // one line, separated by spaces.
  ASSERT_TRUE(std::regex_match(listed->body, lines,
                               std::regex("1700000000000-\\d+-VOVuzozo\\.dmp 5 bytes UserName=demo\n"
                                          "(1700000000500-\\d+-VOVuzozo\\.dmp) 11 bytes UserName=zhang3 "
                                          "Serial=1\\.0\\.3\\.5\n")))
      << listed->body;
  auto fetched = admin.Get("/report", httplib::Params{{"name", lines[1].str()}}, headers);
  ASSERT_TRUE(fetched);
  // The report is fetched by its new listed name and must still hold the original bytes.
  EXPECT_TRUE(fetched->body == files[0].dump) << fetched->body;
}

TEST_F(FreightdEdges, SimulatedPublishersPostLiveNotices) {
  service->Stop();
  // Restarts with a simulate rate of 50, so notices appear without any real publisher.
  Start(50);
  sotp::SessionOptions options = testsupport::LoopbackSessionOptions(ports.tcp);
  service::ZavBaseClient client(options);
  client.SetAppName(service::kApplicationName);
  // Counts opens, successful logins (sign 1, result 0) and sign-12 calls. The counters are atomic
  // so WaitFor can read them while ResponseArrived updates them.
  struct Counter : sotp::ZavClientHandler {
    std::atomic<int> opened{0}, logins{0}, live{0};
    void ResponseArrived(const sotp::CPPSotp2& m) override {
      if (m.IsOpenItem()) ++opened;
      if (m.IsCallItem() && m.SignOf() == 1 && m.ResultCode() == 0) ++logins;
      if (m.IsCallItem() && m.SignOf() == 12) ++live;
    }
  } counter;
  client.RegisterHandler(&counter);
  client.BeginConnecting();
  ASSERT_TRUE(testsupport::WaitFor([&] { return counter.opened > 0; }));
  // A login is only started after an open has been seen.
  client.Session().Start({"demo", "demo", "test-machine"});
  ASSERT_TRUE(testsupport::WaitFor([&] { return counter.logins > 0; }));
  // A search of every city without keywords sees every new notice.
  ASSERT_TRUE(client.SearchMsg("", "", "", 0));
  EXPECT_TRUE(testsupport::WaitFor([&] { return counter.live >= 5; }));
  client.Halt();
  // counter is declared after client and is destroyed first, so it must be unregistered before the
  // scope ends.
  client.UnregisterHandler(&counter);
}

}  // namespace
