/*
 * Tests the download routines against a local HTTP server: size and progress text, downloads to a
 * file or to memory, cancelling and deadlines through a callback, and size limits.
 * RecordingCallback records each progress report and can act inside it, so a test can cancel or
 * move a manual clock at the moment the download reports. Failure cases check the returned status,
 * the system error code, and that no target file is left behind.
 */
#include "maintenance/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "release_server.h"
#include "support/isolation.h"
#include "support/manual_clock.h"

namespace maintenance {
namespace {

using testing::ReleaseServer;

// Records every report; can stop the download from inside a report, as a window's cancel does.
class RecordingCallback : public CCallback {
 public:
  using CCallback::CCallback;
  struct Report {
    std::string status, progress;
    int percent;
  };
  std::vector<Report> reports;
  // Runs after each report is recorded; tests use it to set abort_requested or to move a clock
  // forward mid-download.
  std::function<void()> on_report;

 protected:
  void ReportProgress(const std::string& status, const std::string& progress, int percent) override {
    reports.push_back({status, progress, percent});
    if (on_report) on_report();
  }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Fixed bytes that do not repeat in a short cycle: i*7 steps through byte values, and i/251 adds
// one every 251 bytes. So a chunk that is misplaced or dropped changes the content.
std::string Payload(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// Below 1024 the count is shown whole with 字节; above that it is divided by 1024 per unit and cut
// off, not rounded. For example, 1331 bytes is 1.2998 KB and shows 1.29, and 1023*1024 bytes is
// 0.999 MB and shows 0.99.
TEST(ByteSizeTextTest, ShowsThreeSignificantDigitsWithAUnit) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 字节"},           {532, "532 字节"},  {1023, "1023 字节"},      {1024, "1.00 KB"},
      {1331, "1.29 KB"},       {10240, "10.0 KB"}, {1023 * 1024, "0.99 MB"}, {2400016, "2.28 MB"},
      {5ull << 30, "5.00 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

// ProgressPercent cuts off the fraction (1 of 3 is 33, 2 of 3 is 66) and gives 0 for a total of 0.
// It gives 100 for 2^62 of 2^62, where multiplying 2^62 by 100 first would overflow 64 bits.
TEST(ByteSizeTextTest, ProgressLineAndPercent) {
  EXPECT_EQ(ProgressText(1024, 4096), "已下载 1.00 KB 字节  总 4.00 KB字节");
  EXPECT_EQ(ProgressText(1024, 0), "已下载 1.00 KB (总大小未知)");
  EXPECT_EQ(ProgressPercent(1, 3), 33);
  EXPECT_EQ(ProgressPercent(2, 3), 66);
  EXPECT_EQ(ProgressPercent(5, 0), 0);
  EXPECT_EQ(ProgressPercent(uint64_t{1} << 62, uint64_t{1} << 62), 100);
}

class DownloadTest : public ::testing::Test {
 protected:
  ReleaseServer server_;
  std::filesystem::path folder_ = testsupport::MakeTempDir("downloads");
};

// A 3 MiB payload is written with mode 0600. Every report carries the URL as status and never
// lowers the percent, and the last report shows the whole size at 100.
TEST_F(DownloadTest, DownloadsAFileAndReportsProgressUpToTheWhole) {
  const std::string payload = Payload(3 << 20);
  server_.Put("/big.bin", payload);
  RecordingCallback callback;
  const auto file = folder_ / "big.bin";
  ASSERT_EQ(DownloadToFile(server_.Url("/big.bin"), file, &callback, 0600), DownloadStatus::kOk);
  EXPECT_EQ(ReadFile(file), payload);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_GE(callback.reports.size(), 2u);
  int previous = -1;
  for (const auto& report : callback.reports) {
    EXPECT_EQ(report.status, server_.Url("/big.bin"));
    EXPECT_GE(report.percent, previous);
    previous = report.percent;
  }
  EXPECT_EQ(callback.reports.back().percent, 100);
  EXPECT_EQ(callback.reports.back().progress, "已下载 3.00 MB 字节  总 3.00 MB字节");
}

TEST_F(DownloadTest, ACancelStopsTheDownloadAndLeavesNoFile) {
  RecordingCallback callback;
  // The first report sets abort_requested, so the download stops after exactly one report and
  // leaves no file at the target.
  callback.on_report = [&callback] { callback.abort_requested = true; };
  const auto file = folder_ / "endless";
  EXPECT_EQ(DownloadToFile(server_.Url(ReleaseServer::kEndlessPath), file, &callback),
            DownloadStatus::kAborted);
  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].percent, 0);  // no length announced
  EXPECT_NE(callback.reports[0].progress.find("(总大小未知)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DownloadTest, APassedDeadlineStopsTheDownload) {
  // The clock starts at 5000 with the deadline at 6000, and each report moves it 1001 ms forward
  // to 6001. So the check after the first report aborts, and body stays empty.
  testsupport::ManualClock clock(5000);
  RecordingCallback callback(clock);
  callback.deadline_tick = 6000;
  callback.deadline_enabled = true;
  callback.on_report = [&clock] { clock.Advance(std::chrono::milliseconds(1001)); };
  std::string body;
  EXPECT_EQ(DownloadToMemory(server_.Url(ReleaseServer::kEndlessPath), body, SIZE_MAX, &callback),
            DownloadStatus::kAborted);
  EXPECT_EQ(callback.reports.size(), 1u);
  EXPECT_TRUE(body.empty());
}

TEST_F(DownloadTest, DeadlineIsReadAcrossAWrapOfTheTickCounter) {
  // The clock starts 0x100 ticks before the 32-bit counter wraps, and the deadline is 0x100 after
  // the wrap. Moving 0x200 lands exactly on the deadline without aborting, and one tick more
  // passes it. A plain comparison of raw values would call 0x100 already past at the start.
  testsupport::ManualClock clock(0xFFFFFF00u);
  CCallback callback(clock);
  callback.deadline_tick = 0x00000100u;  // 512 ms later, after the wrap
  callback.deadline_enabled = true;
  EXPECT_FALSE(callback.ShouldAbort());
  clock.Advance(std::chrono::milliseconds(0x200));
  EXPECT_FALSE(callback.ShouldAbort());
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(callback.ShouldAbort());
}

// Each case first writes an older file at the shared path; for the first three cases the target is
// that path, so a failure must also remove what was there. A 404 gives ENOENT, a closed port
// ECONNREFUSED, the file scheme EPROTONOSUPPORT, and a missing folder kWriteFailed with ENOENT.
TEST_F(DownloadTest, FailuresLeaveNoFileBehindAndSayWhy) {
  const auto file = folder_ / "missing";
  server_.Put("/x", "x");
  struct Case {
    std::string url;
    std::filesystem::path target;
    DownloadStatus status;
    int system_error;
  };
  const Case cases[] = {
      {server_.Url("/missing"), file, DownloadStatus::kFailed, ENOENT},
      {"http://127.0.0.1:1/nothing-listens", file, DownloadStatus::kFailed, ECONNREFUSED},
      {"file:///etc/passwd", file, DownloadStatus::kFailed, EPROTONOSUPPORT},
      {server_.Url("/x"), folder_ / "no" / "folder", DownloadStatus::kWriteFailed, ENOENT},
  };
  for (const Case& c : cases) {
    std::ofstream(file) << "an older download";
    int system_error = 0;
    EXPECT_EQ(DownloadToFile(c.url, c.target, nullptr, 0644, &system_error), c.status) << c.url;
    EXPECT_EQ(system_error, c.system_error) << c.url << ": " << std::strerror(system_error);
    EXPECT_FALSE(std::filesystem::exists(c.target)) << c.url;
  }
}

// The result is kTooLarge with EFBIG whether the size is found while streaming past 100 KiB or is
// announced ahead, 4096 against a limit of 4095. A body exactly at the limit, 4096 of 4096, is
// accepted.
TEST_F(DownloadTest, AFileLongerThanItsLimitIsRefusedAndRemoved) {
  server_.Put("/announced", Payload(4096));
  struct Case {
    std::string url;
    uint64_t max_bytes;
  } const cases[] = {
      {server_.Url(ReleaseServer::kEndlessPath), 100 * 1024},  // streams past the cap
      {server_.Url("/announced"), 4095},                       // announces more than allowed
  };
  for (const Case& c : cases) {
    const auto file = folder_ / "partial";
    int system_error = 0;
    EXPECT_EQ(DownloadToFile(c.url, file, nullptr, 0600, &system_error, c.max_bytes),
              DownloadStatus::kTooLarge)
        << c.url;
    EXPECT_EQ(system_error, EFBIG) << c.url;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.url;
  }
  EXPECT_STREQ(DownloadStatusText(DownloadStatus::kTooLarge), kDownloadTooLargeText);
  const auto exact = folder_ / "exact";
  EXPECT_EQ(DownloadToFile(server_.Url("/announced"), exact, nullptr, 0600, nullptr, 4096),
            DownloadStatus::kOk);
  EXPECT_EQ(std::filesystem::file_size(exact), 4096u);
}

// The 4-byte body holds zero bytes, so it has to be kept by length. With a limit of 3 the download
// fails and body keeps its old content.
TEST_F(DownloadTest, MemoryDownloadsKeepBinaryBytesAndHonourTheLimit) {
  const std::string signature("\x01\x00\x02\x00", 4);
  server_.Put("/sig", signature);
  std::string body = "old";
  ASSERT_EQ(DownloadToMemory(server_.Url("/sig"), body, 4), DownloadStatus::kOk);
  EXPECT_EQ(body, signature);
  body = "old";
  EXPECT_EQ(DownloadToMemory(server_.Url("/sig"), body, 3), DownloadStatus::kTooLarge);
  EXPECT_EQ(body, "old");
}

}  // namespace
}  // namespace maintenance
