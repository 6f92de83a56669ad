// The assistant's installer as the client gets it: published by the operator tool into a real
// freightd's syslog/, fetched over HTTP with its signature, verified, and run with "-silent" (the
// demo assistant installs itself).
#include "phone_assistant/installer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "assistant_installers.h"
#include "maintenance/download.h"
#include "maintenance/release_signature.h"
#include "phone_assistant/assistant_interface.h"
#include "phone_assistant/program_locator.h"
#include "platform/folders.h"
#include "support/loopback_service.h"

namespace phone_assistant {
namespace {

namespace fs = std::filesystem;

// Keeps only the progress text of each report, dropping the first string and the int. Both
// ReportProgress and Lines lock mutex_, so a reader never sees a push_back half done.
class RecordingProgress : public maintenance::CCallback {
 public:
  // Returns a copy taken under the lock, so the caller can go through it after the lock is
  // released.
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void ReportProgress(const std::string&, const std::string& progress_text, int) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(progress_text);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Each test gets its own freight service, started in SetUp from a loopback config and stopped in
// TearDown, plus a freshly generated release key pair.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = testsupport::LoopbackServiceConfig();
    server_ = std::make_unique<freightd::FreightService>(config_);
    // Url reads ports_.http, so no Url call may come before Start has filled ports_.
    ports_ = server_->Start();
    // Install only ever checks against this public key, while Publish signs with whichever private
    // key it is given. A test can therefore sign with another pair to make verification fail.
    keys_ = maintenance::GenerateReleaseKeyPair();
  }
  void TearDown() override { server_->Stop(); }

  // On failure the error text goes into a non-fatal EXPECT and an empty name is returned, so the
  // test carries on. On success the first published name is returned.
  std::string Publish(const std::string& private_key) {
    std::string error;
    const auto names =
        freightctl::PublishAssistantInstallers(private_key, DESK_PHONE_PROGRAM, config_.data_dir, &error);
    EXPECT_TRUE(names) << error;
    return names ? names->front() : std::string();
  }
  std::string Url(const std::string& name) { return InstallerUrl("127.0.0.1", ports_.http, name); }

  // The callback captures the pointer by value and checks it for null, so callers that don't need
  // to know whether the installer ran can leave the flag out.
  InstallResult Install(const std::string& url, bool* ran_installer = nullptr) {
    InstallRequest request{url, platform::DataFolder(), keys_.public_key_hex, &progress_, [ran_installer] {
                             if (ran_installer) *ran_installer = true;
                           }};
    return InstallAssistant(request);
  }

  freightd::ServiceConfig config_;
  std::unique_ptr<freightd::FreightService> server_;
  freightd::ListeningPorts ports_;
  maintenance::ReleaseKeyPair keys_;
  RecordingProgress progress_;
};

// The name is built from a prefix taken from the model, a platform stem and the word size. A model
// with no known prefix still gets the leading "-", and an unknown machine such as s390x gives no
// name at all.
TEST_F(InstallerTest, InstallerNamesAreModelPrefixPlatformStemAndWordSize) {
  EXPECT_EQ(InstallerFileName("华为F201", "x86_64", 64), "HWF-linux-x86-64");
  EXPECT_EQ(InstallerFileName("华为ETS2222+", "i686", 32), "HWE-linux-x86-32");
  EXPECT_EQ(InstallerFileName("中兴WP826A", "aarch64", 64), "ZXW-linux-arm-64");
  EXPECT_EQ(InstallerFileName("其他型号", "x86_64", 64), "-linux-x86-64");  // no prefix
  EXPECT_EQ(InstallerFileName("华为F201", "s390x", 64), std::nullopt);
  // Every model is published for this machine.
  const std::string name = Publish(keys_.private_key_hex);
  // Every entry of kTelephoneModels needs both the installer and its ".sig" file under syslog/ for
  // this machine's name and word size.
  for (const TelephoneModel& model : kTelephoneModels) {
    const auto here = InstallerFileName(model.text, MachineName(), kWordBits);
    ASSERT_TRUE(here);
    EXPECT_TRUE(fs::exists(config_.data_dir / "syslog" / *here)) << *here;
    EXPECT_TRUE(fs::exists(config_.data_dir / "syslog" / (*here + ".sig"))) << *here;
  }
}

TEST_F(InstallerTest, AVerifiedInstallerRunsSilentlyAndTheAssistantIsThenFound) {
  const fs::path data = platform::DataFolder();
  // The folder is made before the install so the test can show that a successful install removes
  // it.
  fs::create_directories(data / kDriverFolderName);  // left behind by an installer: removed
  Publish(keys_.private_key_hex);
  const auto name = InstallerFileName("华为F201", MachineName(), kWordBits);
  ASSERT_TRUE(name);
  bool ran = false;
  const InstallResult result = Install(Url(*name), &ran);
  EXPECT_EQ(result.step, InstallResult::Step::kInstalled) << result.error << " " << result.exit_status;
  EXPECT_TRUE(ran);
  EXPECT_FALSE(progress_.Lines().empty());
  // The downloaded installer file must not stay behind in the data folder once it has run.
  EXPECT_FALSE(fs::exists(data / kInstallerFileName));
  EXPECT_FALSE(fs::exists(data / kDriverFolderName));
  // The demo assistant installed itself and recorded where.
  const auto located = LocateAssistant(data, AssistantSettingsFile());
  ASSERT_TRUE(located);
  EXPECT_EQ(located->program, data / kProgramFileName);
  EXPECT_EQ(InstalledFolder(AssistantSettingsFile()), data);
}

// The three cases run in order against the same served path. Each one calls Publish again before
// spoiling the file its own way.
TEST_F(InstallerTest, AnInstallerWhoseSignatureDoesNotVerifyIsNeverRun) {
  const auto name = InstallerFileName("华为F201", MachineName(), kWordBits);
  ASSERT_TRUE(name);
  const fs::path served = config_.data_dir / "syslog" / *name;
  struct Case {
    const char* what;
    std::function<void()> publish;
  };
  const Case cases[] = {
      {"signed with another key", [&] { Publish(maintenance::GenerateReleaseKeyPair().private_key_hex); }},
      {"changed after signing",
       [&] {
         Publish(keys_.private_key_hex);
         // Appending after signing changes the served bytes, so the signature made over the
         // original bytes no longer matches them.
         std::ofstream(served, std::ios::app) << "\n# extra";
       }},
      {"without a signature",
       [&] {
         Publish(keys_.private_key_hex);
         fs::remove(served.string() + ".sig");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ran = false;
    c.publish();
    const InstallResult result = Install(Url(*name), &ran);
    // Every case, even a missing ".sig", must stop at kSignatureRefused rather than at a download
    // failure. The installer is never run, no file is kept and no assistant is found.
    EXPECT_EQ(result.step, InstallResult::Step::kSignatureRefused);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(fs::exists(platform::DataFolder() / kInstallerFileName));
    EXPECT_FALSE(LocateAssistant(platform::DataFolder(), AssistantSettingsFile()));
  }
}

TEST_F(InstallerTest, AMissingInstallerFailsTheDownloadWithAnErrnoAndItsText) {
  const InstallResult result = Install(Url("HWF-no-such-installer"));
  EXPECT_EQ(result.step, InstallResult::Step::kDownloadFailed);
  // The server's 404 reaches the caller as ENOENT. DownloadFailureText prints the errno as eight
  // hex digits (EIO is 5, giving 0x00000005), followed by the system's text for it. EFBIG instead
  // maps to a fixed text.
  EXPECT_EQ(result.error, ENOENT) << "the host's 404 is told as a missing file";
  EXPECT_EQ(DownloadFailureText(EIO), "下载失败.  错误码 = 0x00000005\n\nInput/output error");
  EXPECT_EQ(DownloadFailureText(ENOENT), "下载失败.  错误码 = 0x00000002\n\nNo such file or directory");
  EXPECT_EQ(DownloadFailureText(EFBIG), maintenance::kDownloadTooLargeText);
  EXPECT_FALSE(fs::exists(platform::DataFolder() / kInstallerFileName));
}

}  // namespace
}  // namespace phone_assistant
