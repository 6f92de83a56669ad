#pragma once
// A start-up run in the case's own folders, with a prompt that answers as told, real processes
// (pauses are only recorded) and hooks that log the order of the steps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/instance_record.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "startup/startup.h"
#include "support/isolation.h"

namespace startup_test {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content, unsigned mode = 0644) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  std::filesystem::permissions(path, std::filesystem::perms(mode));
}

// The steps, as the hooks, the prompt and the process services see them. Shared with the
// thread that runs the start-up in some cases.
class EventLog {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(event);
  }
  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.clear();
  }
  bool Contains(const std::string& event) const {
    auto all = events();
    return std::find(all.begin(), all.end(), event) != all.end();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

class AnsweringPrompt : public platform::Prompt {
 public:
  explicit AnsweringPrompt(EventLog& log) : log_(log) {}
  void ShowMessage(const std::string& text, const std::string& caption) override {
    log_.Add("message " + caption + ": " + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    log_.Add("question " + caption + ": " + text);
    return answer;
  }
  bool answer = false;  // Yes when true

 private:
  EventLog& log_;
};

// Real processes; pauses are logged instead of slept.
class LoggingProcesses : public startup::SystemProcesses {
 public:
  explicit LoggingProcesses(EventLog& log) : log_(log) {}
  bool WaitForExit(uint32_t process_id) override {
    log_.Add("wait " + std::to_string(process_id));
    const bool waited = SystemProcesses::WaitForExit(process_id);
    log_.Add(waited ? "waited" : "nothing to wait for");
    return waited;
  }
  void Terminate(uint32_t process_id) override {
    log_.Add("terminate " + std::to_string(process_id));
    SystemProcesses::Terminate(process_id);
  }
  bool Start(const std::filesystem::path& program) override {
    log_.Add("start " + program.string());
    return SystemProcesses::Start(program);
  }
  void Pause(std::chrono::milliseconds duration) override {
    log_.Add("pause " + std::to_string(duration.count()));
  }

 private:
  EventLog& log_;
};

// What a client process holds while it runs, taken in a child process of the test; the child
// reports over `ready` whether it got it all, then waits to be killed. Nothing is released
// by the child itself, so a killed child leaves behind what a crashed client leaves.
[[noreturn]] inline void HoldAsAClient(int ready, bool hold_lock, std::optional<uint32_t> published_id) {
  std::optional<platform::NamedLock> lock;
  if (hold_lock) lock = platform::NamedLock::Create(startup::kInstanceLockName);
  std::optional<platform::PublishedInstanceRecord> record =
      published_id ? platform::PublishedInstanceRecord::Publish(startup::kInstanceRecordName, *published_id)
                   : std::optional<platform::PublishedInstanceRecord>();
  const char ok = (!hold_lock || lock) && (!published_id || record) ? 1 : 0;
  if (write(ready, &ok, 1) != 1) _exit(1);
  for (;;) pause();
}

// Forks a child that runs HoldAsAClient; its process id, or -1 when it did not get that far.
inline pid_t StartHolder(bool hold_lock, bool publish_own_id, std::optional<uint32_t> published_id = {}) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    HoldAsAClient(ready[1], hold_lock, publish_own_id ? static_cast<uint32_t>(getpid()) : published_id);
  }
  close(ready[1]);
  char ok = 0;
  const bool started = child > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
  close(ready[0]);
  if (child > 0 && !started) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

// A client that runs in another process: a child process that holds the instance lock and has
// its own process id in the instance record, as a running client has them. With both flags
// false it is a live process that is no client.
class OtherClient {
 public:
  explicit OtherClient(bool publish_record = true, bool hold_lock = true)
      : pid_(StartHolder(hold_lock, publish_record)) {}
  ~OtherClient() { End(); }
  int pid() const { return pid_; }
  bool Running() const {
    auto handle = platform::ProcessHandle::Open(pid_);
    return handle && handle->IsRunning();
  }
  // Kills it (SIGKILL), as a crash ends a client.
  void End() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  int pid_ = -1;
};

// A client process that took the instance lock and published `published_id` in the instance
// record, then was killed: its lock file and its record stay behind. True when the client got
// that far before it was killed.
inline bool LeaveAKilledClientBehind(uint32_t published_id) {
  const pid_t child = StartHolder(/*hold_lock=*/true, /*publish_own_id=*/false, published_id);
  if (child <= 0) return false;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return true;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto root = testsupport::CaseDir();
    program_folder_ = testsupport::MakeTempDir("opt/freight client");
    inputs_.folders.data_folder = root / "data" / "VOVuzozo" / "";
    inputs_.folders.program_path = program_folder_ / "vovuzozo";
    inputs_.folders.desktop_folder = root / "home" / "Desktop" / "";
    inputs_.folders.install_record_file = root / "config" / "VOVuzozo" / "install.conf";
    std::filesystem::create_directories(inputs_.folders.desktop_folder);
    WriteFile(inputs_.folders.program_path, "installed build", 0755);

    inputs_.prompt = &prompt_;
    inputs_.processes = &processes_;
    // The configuration store is observed through the log here; its own tests cover what it does.
    inputs_.store.open = [this](const std::filesystem::path& data_folder, const store::ShowMessage& show) {
      log_.Add("open store " + data_folder.string());
      if (store_stops_) show("数据文件打开失败！", "提示");
      return store::OpenResult{store_stops_ ? store::OpenStatus::Stop : store::OpenStatus::Ready,
                               store_created_};
    };
    inputs_.store.import_legacy_login = [this](const std::filesystem::path& folder) {
      log_.Add("import " + folder.string() + " cwd " + std::filesystem::current_path().string() + "/");
    };
    auto& hooks = inputs_.hooks;
    hooks.set_resource_root = [this](const std::filesystem::path& folder) {
      log_.Add("resource root " + folder.string());
    };
    hooks.start_update_worker = [this] { log_.Add("update worker"); };
    hooks.prepare_toolkit = [this] {
      log_.Add("toolkit");
      return toolkit_ready_;
    };
    hooks.set_application_name = [this](const std::string& name) { log_.Add("application name " + name); };
    hooks.run_login_window = [this] {
      log_.Add("login");
      if (during_login_) during_login_();
      return login_result_;
    };
    hooks.run_message_loop = [this] { log_.Add("message loop"); };
    hooks.shut_down = [this] { log_.Add("shut down"); };
  }

  // A killed client's record outlives it; removed so that no case leaves shared memory behind.
  void TearDown() override { platform::SharedRecord::Remove(startup::kInstanceRecordName); }

  int Run(const std::string& command_line = "") {
    inputs_.command_line = command_line;
    return startup::Run(inputs_);
  }

  std::filesystem::path DataFolder() const { return inputs_.folders.data_folder; }
  std::filesystem::path DesktopEntryFile() const {
    return inputs_.folders.desktop_folder / "闻洛物流全国网.desktop";
  }

  EventLog log_;
  AnsweringPrompt prompt_{log_};
  LoggingProcesses processes_{log_};
  startup::StartupInputs inputs_;
  std::filesystem::path program_folder_;
  bool store_stops_ = false;
  bool store_created_ = true;
  bool toolkit_ready_ = true;
  int login_result_ = 1;
  std::function<void()> during_login_;
};

}  // namespace startup_test
