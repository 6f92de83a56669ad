/*
 * Drives UpdateWorker's background loop with a ManualClock, so time moves only when a test calls
 * Advance. MakeWorker wires up several parts: a session whose login state and account name come
 * from the fixture, and a fetch_text that records each query and answers with answer_. It also
 * sets a can_replace that accepts only the installed path while replaceable_ holds, plus the
 * fixture's key, download limit and listener. Tests wait until the worker sits in its n-th sleep
 * of a given span, advance the clock, then check queries, ReleaseServer requests, the started
 * script's output and the listener's calls. The default answer's VerCode of 36 is not newer, so no
 * update follows.
 */
#include "maintenance/update_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "maintenance/download.h"
#include "maintenance/release_signature.h"
#include "platform/clock.h"
#include "release_server.h"
#include "support/isolation.h"
#include "support/manual_clock.h"
#include "support/wait.h"

namespace maintenance {
namespace {

using testing::ArgumentWriterScript;
using testing::ReleaseServer;

// The worker's thread calls these while the test reads them, hence the atomic counters and the
// mutex around refusals.
class CountingListener : public UpdateListener {
 public:
  void ForcedUpdate() override { ++forced; }
  void PackageUpdateFound() override { ++package; }
  void UpdateRefused(const std::string& text) override {
    std::lock_guard lock(mutex);
    refusals.push_back(text);
  }
  // Returns a copy taken under the lock, so the test never reads the vector while the worker
  // appends to it.
  std::vector<std::string> Refusals() {
    std::lock_guard lock(mutex);
    return refusals;
  }
  std::atomic<int> forced{0};
  std::atomic<int> package{0};
  std::mutex mutex;
  std::vector<std::string> refusals;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class UpdateWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = ArgumentWriterScript(output_.string());
    server_.Put("/release/qvupdate", script_);
    server_.Put("/release/qvupdate.sig", *SignBytes(keys_.private_key_hex, script_));
    // The default answer, VerCode 36, offers nothing newer, so a worker made without SetAnswer
    // finds no update.
    SetAnswer(R"({"VerCode":36})");
  }
  void SetAnswer(const std::string& body) {
    std::lock_guard lock(answer_mutex_);
    answer_ = body;
  }
  // isimm 1 asks for a forced update and anything else for a quiet one; the url points at the
  // signed release on the server.
  std::string NewerAnswer(int isimm) const {
    return R"({"VerCode":37,"VerName":"1.0.3.6","isimm":)" + std::to_string(isimm) + R"(,"url":")" +
           server_.Url("/release/qvupdate") + "\"}";
  }
  std::unique_ptr<UpdateWorker> MakeWorker() {
    UpdateSession session;
    // Read by the worker on each poll, while the test may flip it from its own thread.
    session.logged_in = [this] { return logged_in_.load(); };
    session.account_name = [] { return std::string("张三"); };
    UpdateWorkerOptions options;
    options.download_folder = folder_;
    options.installed_executable = "/opt/freight/vovuzozo";
    options.public_key_hex = keys_.public_key_hex;
    options.clock = &clock_;
    options.download_limit = download_limit_;
    // Only the exact installed path counts, and only while replaceable_ is true.
    options.can_replace = [this](const std::filesystem::path& executable) {
      return executable == "/opt/freight/vovuzozo" && replaceable_;
    };
    // Every fetch succeeds with status 0. The lock is needed because the worker's thread writes
    // queries_ and reads answer_ while the test calls SetAnswer or Queries.
    options.fetch_text = [this](const std::string& url, std::string& body) {
      std::lock_guard lock(answer_mutex_);
      queries_.push_back(url);
      body = answer_;
      return 0;
    };
    auto worker = std::make_unique<UpdateWorker>(std::move(session), std::move(options));
    worker->SetListener(&listener_);
    return worker;
  }
  // True once the worker has begun its n-th wait of span and is in it.
  bool Waiting(std::chrono::milliseconds span, int n) {
    // Sleepers() == 1 ensures the worker is actually blocked in that sleep, so an Advance made
    // next wakes exactly this wait.
    return testsupport::WaitFor([&] { return clock_.SleepsBegunFor(span) == n && clock_.Sleepers() == 1; });
  }
  size_t Queries() {
    std::lock_guard lock(answer_mutex_);
    return queries_.size();
  }

  ReleaseServer server_;
  ReleaseKeyPair keys_ = GenerateReleaseKeyPair();
  testsupport::ManualClock clock_;
  CountingListener listener_;
  std::atomic<bool> logged_in_{false};
  bool replaceable_ = true;
  // kDownloadCap by default; ARefusedDownloadIsToldOnce lowers it to 64 KiB before making workers.
  uint64_t download_limit_ = http::kDownloadCap;
  std::filesystem::path folder_ = testsupport::MakeTempDir("data");
  std::filesystem::path output_ = testsupport::MakeTempDir("out") / "arguments";
  std::string script_;
  std::mutex answer_mutex_;
  std::string answer_;
  std::vector<std::string> queries_;
};

TEST_F(UpdateWorkerTest, WaitsForTheFirstLoginThenAsksEveryTenMinutes) {
  auto worker = MakeWorker();
  worker->Start();
  for (int i = 1; i <= 5; ++i) {
    // Five login polls pass with no user logged in, and the worker must not query during any of
    // them.
    ASSERT_TRUE(Waiting(kLoginPoll, i));
    clock_.Advance(kLoginPoll);
  }
  ASSERT_TRUE(Waiting(kLoginPoll, 6));
  EXPECT_EQ(Queries(), 0u);

  logged_in_ = true;
  // The login is only seen at the next poll, so the clock must move once more after setting it.
  clock_.Advance(kLoginPoll);
  ASSERT_TRUE(Waiting(kCheckPeriod, 1));
  ASSERT_EQ(Queries(), 1u);
  EXPECT_NE(queries_[0].find("&uid=%E5%BC%A0%E4%B8%89&"), std::string::npos) << queries_[0];

  // A minute short of the period the worker still waits; at the period it asks again.
  clock_.Advance(kCheckPeriod - std::chrono::minutes(1));
  // Advancing short of the period must leave the worker asleep with no new query.
  EXPECT_EQ(clock_.Sleepers(), 1);
  EXPECT_EQ(Queries(), 1u);
  clock_.Advance(std::chrono::minutes(1));
  ASSERT_TRUE(testsupport::WaitFor([&] { return Queries() == 2u; }));
  ASSERT_TRUE(Waiting(kCheckPeriod, 2));
  clock_.Advance(kCheckPeriod);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Queries() == 3u; }));
  EXPECT_FALSE(worker->update_started());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(UpdateWorkerTest, AFailedDownloadIsTriedAgainAtTheNextTurn) {
  // A signature of the right size but wrong content fails verification, so the first turn
  // downloads, discards the release and starts nothing.
  server_.Put("/release/qvupdate.sig", std::string(kSignatureSize, 'Z'));
  SetAnswer(NewerAnswer(1));
  logged_in_ = true;
  auto worker = MakeWorker();
  worker->Start();

  ASSERT_TRUE(Waiting(kCheckPeriod, 1));
  EXPECT_EQ(server_.Requests("/release/qvupdate"), 1);
  EXPECT_FALSE(worker->update_started());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_EQ(listener_.forced, 0);

  // With a valid signature restored, the next check downloads the same release again and starts
  // it.
  server_.Put("/release/qvupdate.sig", *SignBytes(keys_.private_key_hex, script_));
  clock_.Advance(kCheckPeriod);
  // The window is told just after the update starts, on the worker's thread.
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->update_started() && listener_.forced > 0; }));
  ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(output_); }));
  EXPECT_EQ(ReadFile(output_), "-silentupdate\n/opt/freight/vovuzozo\n");
  EXPECT_EQ(listener_.forced, 1);
  // One query for the failed turn and one for the successful turn.
  EXPECT_EQ(Queries(), 2u);
}

TEST_F(UpdateWorkerTest, AQuietUpdateStartsOnceAndTellsTheWindowNothing) {
  SetAnswer(NewerAnswer(2));  // anything but 1 is a quiet update
  logged_in_ = true;
  auto worker = MakeWorker();
  worker->Start();
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->update_started(); }));
  ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(output_); }));
  // The worker has ended: however much time passes, it asks no more.
  clock_.Advance(10 * kCheckPeriod);
  worker.reset();
  EXPECT_EQ(Queries(), 1u);
  EXPECT_EQ(listener_.forced, 0);
  // The quiet path leaves the verified executable in the download folder.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "qvupdate"));
}

// A download the HTTP client refuses is told to the window, in Chinese, once: later checks try
// again without telling it again, and nothing of the download stays.
TEST_F(UpdateWorkerTest, ARefusedDownloadIsToldOnce) {
  // Each response stays well past a 64 KiB limit; for example, "/release/huge" is 256 KiB, four
  // times the limit.
  download_limit_ = 64 * 1024;
  server_.Put("/release/huge", std::string(256 * 1024, 'x'));
  // One redirect leaves HTTP for a local file, and the other points back at itself without end.
  server_.Redirect("/release/moved", "file:///etc/hostname");
  server_.Redirect("/release/loop", "/release/loop");
  const struct {
    const char* path;
    const char* told;
  } cases[] = {
      {"/release/huge", kDownloadTooLargeText},              // announced past the limit
      {ReleaseServer::kEndlessPath, kDownloadTooLargeText},  // streamed past it
      {"/release/moved", kDownloadRefusedText},              // sent to a local file
      {"/release/loop", kDownloadRefusedText},               // redirected without end
  };
  logged_in_ = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A listener per case counts only this worker's refusals; it replaces the fixture's listener
    // that MakeWorker set.
    CountingListener listener;
    SetAnswer(R"({"VerCode":37,"isimm":1,"url":")" + server_.Url(c.path) + "\"}");
    // The clock and the query list are shared by all cases, so each case measures from the counts
    // it starts with.
    const int waits_before = clock_.SleepsBegunFor(kCheckPeriod);
    const size_t queries_before = Queries();
    auto worker = MakeWorker();
    worker->SetListener(&listener);
    worker->Start();
    ASSERT_TRUE(Waiting(kCheckPeriod, waits_before + 1));
    EXPECT_EQ(listener.Refusals(), std::vector<std::string>{c.told});
    clock_.Advance(kCheckPeriod);
    ASSERT_TRUE(Waiting(kCheckPeriod, waits_before + 2));
    // The refusal does not stop the loop: a query at start and one after the period.
    EXPECT_EQ(Queries(), queries_before + 2);
    EXPECT_EQ(listener.Refusals().size(), 1u) << "told again at the next check";
    EXPECT_FALSE(worker->update_started());
    worker.reset();
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
  }
}

TEST_F(UpdateWorkerTest, AReleaseThatCannotRunIsNotAnnounced) {
  // The literal is split so that the "E" is not read as part of the \x7f escape. The bytes are
  // signed correctly, so only their failure to run can keep the update from being announced.
  const std::string garbage =
      "\x7f"
      "ELF but not a program";
  server_.Put("/release/qvupdate", garbage);
  server_.Put("/release/qvupdate.sig", *SignBytes(keys_.private_key_hex, garbage));
  SetAnswer(NewerAnswer(1));
  logged_in_ = true;
  auto worker = MakeWorker();
  worker->Start();
  ASSERT_TRUE(Waiting(kCheckPeriod, 1));
  EXPECT_EQ(server_.Requests("/release/qvupdate"), 1);
  EXPECT_FALSE(worker->update_started());
  EXPECT_EQ(listener_.forced, 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(UpdateWorkerTest, AClientItMayNotReplaceIsToldOnceAndNothingIsDownloaded) {
  // Both a forced (1) and a quiet (2) answer must end the same way when the client may not be
  // replaced.
  for (int isimm : {1, 2}) {
    SCOPED_TRACE(isimm);
    CountingListener listener;
    replaceable_ = false;
    SetAnswer(NewerAnswer(isimm));
    logged_in_ = true;
    const size_t queries_before = Queries();
    auto worker = MakeWorker();
    worker->SetListener(&listener);
    // No package version is known before the worker has asked.
    EXPECT_EQ(worker->package_update(), std::nullopt);
    worker->Start();
    ASSERT_TRUE(testsupport::WaitFor([&] { return listener.package == 1; }));
    // The version name in the answer is what package_update reports.
    EXPECT_EQ(worker->package_update(), std::optional<std::string>("1.0.3.6"));
    // The worker has ended: no more questions, no second message, nothing fetched or started.
    clock_.Advance(10 * kCheckPeriod);
    worker.reset();
    EXPECT_EQ(Queries(), queries_before + 1);
    EXPECT_EQ(listener.package, 1);
    EXPECT_EQ(listener.forced, 0);
    // Replacement is refused before any download request is made.
    EXPECT_EQ(server_.Requests("/release/qvupdate"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

TEST_F(UpdateWorkerTest, NoNewerVersionMeansNoPackageMessage) {
  // A client that may not be replaced still gets no package message when nothing newer is offered.
  replaceable_ = false;
  logged_in_ = true;
  auto worker = MakeWorker();
  worker->Start();
  ASSERT_TRUE(Waiting(kCheckPeriod, 1));
  EXPECT_EQ(Queries(), 1u);
  EXPECT_EQ(listener_.package, 0);
  EXPECT_EQ(worker->package_update(), std::nullopt);
}

TEST_F(UpdateWorkerTest, StopsPromptlyWhileWaitingOrDownloading) {
  {
    // Leaving the block destroys this worker while it sleeps between login polls; the test relies
    // on that returning promptly.
    auto worker = MakeWorker();  // never logged in
    worker->Start();
    ASSERT_TRUE(Waiting(kLoginPoll, 1));
  }
  // An endless release keeps the next worker inside its download until it is destroyed.
  SetAnswer(R"({"VerCode":37,"url":")" + server_.Url(ReleaseServer::kEndlessPath) + "\"}");
  logged_in_ = true;
  auto worker = MakeWorker();
  worker->Start();
  // Once the query is made, the worker is heading into the endless download when it is reset.
  ASSERT_TRUE(testsupport::WaitFor([&] { return Queries() == 1u; }));
  worker.reset();  // the endless download is cut short, or this would not return
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace maintenance
