// The report uploader against a loopback peer that records the raw request.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "crash/http_upload_file_proc.h"
#include "crash/multipart_body.h"
#include "recording_peer.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace crash_test {
namespace {

using crash::CHttpUploadFileProc;

// One notification from the uploader's notify callback: message, code and argument. Statuses
// compare as a whole, so a test can check the exact order of everything the uploader told.
struct Status {
  unsigned message;
  uint32_t code;
  int64_t argument;
  bool operator==(const Status&) const = default;
};

// Prints the code in hex, so a failed comparison shows codes the way the tests write them.
std::ostream& operator<<(std::ostream& out, const Status& s) {
  return out << "{" << s.message << ", 0x" << std::hex << s.code << std::dec << ", " << s.argument << "}";
}

// The message number handed to the uploader in Prepare. Every recorded status carries it back, so
// Step and Progress build it in.
constexpr unsigned kMessage = 2269;
// A step is a bare code with argument 0. Progress uses the kUploadProgress code and puts the
// percentage in the argument.
Status Step(uint32_t code) {
  return {kMessage, code, 0};
}
Status Progress(int64_t percent) {
  return {kMessage, crash::kUploadProgress, percent};
}

// Each call makes a new temporary folder, so files of the same name from different tests or cases
// never meet.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
  const auto file = testsupport::MakeTempDir("upload") / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// The body as the report endpoint expects it, spelled out rather than built by the code under test.
std::string ExpectedBody(const std::string& file_name, const std::string& bytes) {
  // The boundary is written out here and again in the Content-Type check below. The parts come in
  // a fixed order (UserName, Machine, FileName, Serial, then filedata), each ends in CRLF, and the
  // last boundary is closed with "--".
  const std::string b = "---------------------------7d629031603ca";
  return "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"UserName\"\r\n\r\nzhang3\r\n--" + b +
         "\r\n" + "Content-Disposition: form-data; name=\"Machine\"\r\n\r\nA1B2C3\r\n--" + b + "\r\n" +
         "Content-Disposition: form-data; name=\"FileName\"\r\n\r\n" + file_name + "\r\n--" + b + "\r\n" +
         "Content-Disposition: form-data; name=\"Serial\"\r\n\r\n1.0.3.5\r\n--" + b + "\r\n" +
         "Content-Disposition: form-data; name=\"filedata\"; filename=\"" + file_name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + b + "--\r\n";
}

class UploadTest : public ::testing::Test {
 protected:
  // An uploader for the file, aimed at the port, that records its status messages.
  void Prepare(const std::filesystem::path& file, uint16_t port) {
    // A fresh uploader on each call, so one test can prepare several uploads in turn.
    upload_ = std::make_unique<CHttpUploadFileProc>();
    upload_->file_path = file.string();
    upload_->notify_message = kMessage;
    // The mutex guards statuses_ against Statuses() reading it from the test thread. When a status
    // equals cancel_at_, Cancel is called from inside the callback, so a test can cancel at one
    // exact step.
    upload_->notify = [this](unsigned message, uint32_t code, int64_t argument) {
      std::lock_guard lock(mutex_);
      statuses_.push_back({message, code, argument});
      if (cancel_at_ && *cancel_at_ == Status{message, code, argument}) upload_->Cancel();
    };
    upload_->user_name = "zhang3";
    upload_->machine = "A1B2C3";
    upload_->serial = "1.0.3.5";
    upload_->host = "127.0.0.1";
    upload_->port = port;
  }
  // Failed, cancelled and empty uploads are all expected to reach Finished() == 1 as well. The
  // wait gives up after 30 seconds.
  void RunToEnd() {
    ASSERT_TRUE(upload_->Start());
    ASSERT_TRUE(testsupport::WaitFor([&] { return upload_->Finished() == 1; }, std::chrono::seconds(30)));
  }
  std::vector<Status> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }

  // The status at which the callback cancels. Left empty, the callback never cancels.
  std::optional<Status> cancel_at_;
  std::mutex mutex_;
  std::vector<Status> statuses_;
  std::unique_ptr<CHttpUploadFileProc> upload_;
};

TEST_F(UploadTest, SendsTheExactBodyWithProgressPerBlock) {
  // Two whole blocks and a short one.
  std::string bytes(2500, '\0');
  // Multiplying by 7 and wrapping into char gives varied bytes, so a dropped, repeated or
  // misplaced block changes the body.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  RecordingPeer peer;
  Prepare(WriteFile("VOVuzozo.dmp", bytes), peer.port());
  RunToEnd();

  const std::string body = ExpectedBody("VOVuzozo.dmp", bytes);
  ASSERT_EQ(peer.Requests().size(), 1u);
  const RecordedRequest request = peer.Requests()[0];
  ASSERT_TRUE(request.complete) << request.raw;
  // The head ends at the first blank line, and everything after it must be exactly the expected
  // body.
  const size_t head_end = request.raw.find("\r\n\r\n") + 4;
  const std::string head = request.raw.substr(0, head_end);
  EXPECT_EQ(request.raw.substr(head_end), body);
  // rfind with position 0 only matches at the start, so this checks the request line opens the
  // head.
  EXPECT_EQ(head.rfind("POST /report.ashx HTTP/1.1\r\n", 0), 0u) << head;
  for (const std::string& line : std::vector<std::string>{
           "Content-Type: multipart/form-data; boundary=---------------------------7d629031603ca\r\n",
           std::string("Content-Length: ") + std::to_string(body.size()) + "\r\n",
           std::string("Cache-Control: no-cache\r\n"), std::string("User-Agent: VOVuzozo\r\n")}) {
    EXPECT_NE(head.find(line), std::string::npos) << line << " missing from\n" << head;
  }
  EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;

  // The copy's percentages count the file's bytes against the whole body.
  const int64_t total = static_cast<int64_t>(body.size());
  // The copy runs from 10 to 90 over the file's bytes, one report per 1024-byte block, using
  // integer division. If the body were 3000 bytes, the first block would give 10 + 1024*80/3000 =
  // 10 + 27 = 37. The 2500-byte file gives blocks ending at 1024, 2048 and 2500.
  const std::vector<Status> expected = {Step(0x40201),
                                        Progress(5),
                                        Step(0x40202),
                                        Step(0x40203),
                                        Step(0x40204),
                                        Progress(10),
                                        Step(0x40205),
                                        Progress(10 + 1024 * 80 / total),
                                        Progress(10 + 2048 * 80 / total),
                                        Progress(10 + 2500 * 80 / total),
                                        Progress(90),
                                        Step(0x40206),
                                        Progress(100),
                                        Step(0x40300)};
  EXPECT_EQ(Statuses(), expected);
}

// With no file bytes there are no block reports, so only the fixed 5, 10, 90 and 100 remain.
TEST_F(UploadTest, AnEmptyFileSendsTheTextsAlone) {
  RecordingPeer peer;
  Prepare(WriteFile("empty.dmp", ""), peer.port());
  RunToEnd();
  ASSERT_EQ(peer.Requests().size(), 1u);
  const std::string raw = peer.Requests()[0].raw;
  EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), ExpectedBody("empty.dmp", ""));
  std::vector<int64_t> progress;
  for (const Status& s : Statuses()) {
    if (s.code == crash::kUploadProgress) progress.push_back(s.argument);
  }
  EXPECT_EQ(progress, (std::vector<int64_t>{5, 10, 90, 100}));
  EXPECT_EQ(Statuses().back(), Step(0x40300));
}

TEST_F(UploadTest, LongFieldsAreCutToTheirLimitAtACharacterBoundary) {
  RecordingPeer peer;
  Prepare(WriteFile("VOVuzozo.dmp", ""), peer.port());
  std::string name;
  for (int i = 0; i < 100; ++i) name += "张";  // 3 bytes each: 259 bytes end inside the 87th
  upload_->user_name = name;
  RunToEnd();
  ASSERT_EQ(peer.Requests().size(), 1u);
  const std::string raw = peer.Requests()[0].raw;
  // The expected field keeps 86 whole characters (258 bytes) followed directly by CRLF and the
  // next boundary, so no stray byte of the cut character may remain.
  EXPECT_NE(raw.find("name=\"UserName\"\r\n\r\n" + name.substr(0, 86 * 3) + "\r\n--"), std::string::npos)
      << raw;
}

TEST_F(UploadTest, FailuresAreToldByTheirCodes) {
  {
    SCOPED_TRACE("a missing file");
    // The file is missing, so port 1 is never tried. The failing step's code comes back with its
    // top bit set: 0x40201 becomes 0x80040201.
    Prepare(testsupport::CaseDir() / "no such.dmp", 1);
    RunToEnd();
    EXPECT_EQ(Statuses(), (std::vector<Status>{Step(0x40201), Step(0x80040201)}));
  }
  {
    SCOPED_TRACE("nobody listening");
    statuses_.clear();
    ClosedPort closed;
    // The bound, non-listening port refuses the connection. The connect step 0x40203 therefore
    // fails as 0x80040203 after progress 5.
    Prepare(WriteFile("VOVuzozo.dmp", "dump"), closed.port());
    RunToEnd();
    EXPECT_EQ(Statuses(), (std::vector<Status>{Step(0x40201), Progress(5), Step(0x40202), Step(0x40203),
                                               Step(0x80040203)}));
  }
  {
    SCOPED_TRACE("no file named");
    statuses_.clear();
    // Without a file name nothing is told at all, yet RunToEnd still expects the uploader to
    // finish.
    Prepare("", 1);
    RunToEnd();
    EXPECT_TRUE(Statuses().empty());
  }
}

// Once cancelled the uploader tells nothing more and sends no complete request.
TEST_F(UploadTest, ACancelledUploadPostsNothingMore) {
  // 5000 bytes make several 1024-byte blocks, so a cancel after the first block still leaves data
  // unsent.
  const std::string bytes(5000, 'x');
  const struct {
    const char* when;
    std::optional<Status> cancel_at;  // none: cancelled before it starts
  } cases[] = {
      {"before the start", std::nullopt},
      {"while connecting", Step(0x40203)},
      {"after the first block",
       Progress(10 + 1024 * 80 / static_cast<int64_t>(ExpectedBody("c.dmp", bytes).size()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    RecordingPeer peer;
    statuses_.clear();
    cancel_at_ = c.cancel_at;
    Prepare(WriteFile("c.dmp", bytes), peer.port());
    // Cancelled before Start, this case must see no status at all.
    if (!c.cancel_at) upload_->Cancel();
    RunToEnd();
    const std::vector<Status> seen = Statuses();
    if (c.cancel_at) {
      ASSERT_FALSE(seen.empty());
      // The cancelling status must be the last one: nothing is told after Cancel.
      EXPECT_EQ(seen.back(), *c.cancel_at);
    } else {
      EXPECT_TRUE(seen.empty());
    }
    // The peer may have seen a connection, but no request on it may have carried the whole
    // announced body.
    for (const RecordedRequest& request : peer.Requests()) EXPECT_FALSE(request.complete) << request.raw;
  }
}

// A backslash anywhere decides the cut. Only when there is none is the last slash used, so
// "C:\dumps\sub/y.dmp" keeps "sub/y.dmp". A path ending in a separator gives an empty name.
TEST(FileNamePart, CutsAtTheLastSeparatorOfItsKind) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {R"(C:\Program Files\VOVuzozo\VOVuzozo.dmp)", "VOVuzozo.dmp"},
      {R"(/home/a/b\c.dmp)", "c.dmp"},         // the last backslash comes after the last slash
      {R"(C:\dumps\sub/y.dmp)", "sub/y.dmp"},  // any backslash wins over the slashes
      {"/home/u/.local/share/VOVuzozo/VOVuzozo.dmp", "VOVuzozo.dmp"},
      {"VOVuzozo.dmp", "VOVuzozo.dmp"},
      {"folder/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(crash::FileNamePart(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace crash_test
