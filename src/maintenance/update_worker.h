#pragma once
// The update worker: a thread that waits for the first successful login, then asks the update
// service every ten minutes whether a newer client exists. When one does, it downloads and checks
// the new executable (update_launch.h), starts it in update mode and, for an immediate update,
// asks the main window to announce it and quit. At most one update is started per run; the
// worker ends then. A client it may not replace (installed by the package manager, see
// package_update.h) is never downloaded over: the worker keeps the newer version's name, tells the
// main window once and ends.
//
// It touches no window: it reads the session through callables and reaches the main window
// through UpdateListener, whose implementation posts to the window.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "maintenance/package_update.h"
#include "maintenance/progress_callback.h"
#include "maintenance/update_check.h"
#include "maintenance/update_launch.h"
#include "platform/clock.h"

namespace maintenance {

inline constexpr std::chrono::milliseconds kLoginPoll{100};
inline constexpr std::chrono::milliseconds kCheckPeriod{600000};  // ten minutes

class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  // An immediate update was downloaded and started: the main window announces it and quits (its
  // message 2024 with code 104). Called on the worker thread: post, do not touch windows.
  virtual void ForcedUpdate() = 0;
  // A newer version exists and only the package manager can install it (package_update()).
  // Called on the worker thread: post, do not touch windows.
  virtual void PackageUpdateFound() = 0;
  // The HTTP client refused the update's download (too large, sent elsewhere); `text` tells the
  // user why, in Chinese. Once per run and kind of refusal. Called on the worker thread: post.
  virtual void UpdateRefused(const std::string& text) = 0;
};

// What the worker reads of the service session. Both are called on the worker thread.
struct UpdateSession {
  std::function<bool()> logged_in;            // set by the first successful login, never cleared
  std::function<std::string()> account_name;  // the account name of the last login (UTF-8)
};

struct UpdateWorkerOptions {
  std::filesystem::path download_folder;       // where the update executable is kept
  std::filesystem::path installed_executable;  // what update mode replaces
  std::string public_key_hex;                  // releases must be signed with its private key
  TextFetcher fetch_text = DefaultTextFetcher();
  platform::Clock* clock = &platform::DefaultClock();
  // Whether this user may replace installed_executable.
  std::function<bool(const std::filesystem::path&)> can_replace = CanReplaceExecutable;
  uint64_t download_limit = http::kDownloadCap;  // the most an update executable may be
};

// The client's own options: the data folder, the running executable and the deployment's update
// public key.
UpdateWorkerOptions DefaultUpdateWorkerOptions();

class UpdateWorker {
 public:
  UpdateWorker(UpdateSession session, UpdateWorkerOptions options);
  // Stops the worker (a download in progress is aborted) and waits for its thread.
  ~UpdateWorker();
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  // Starts the thread (once).
  void Start();

  // The window that hears about an immediate update; nullptr for none. Once this returns, the
  // previous listener is no longer called.
  void SetListener(UpdateListener* listener);

  // True once an update copy was started in this run; never cleared. The update menu reads it.
  bool update_started() const { return update_started_.load(); }
  // The newer version's name (possibly empty) once the worker found one that only the package
  // manager can install; nullopt before. The update menu reads it.
  std::optional<std::string> package_update() const;

 private:
  void Run();
  // One turn of the loop: true when an update copy was started.
  bool TryUpdate();
  void NotifyForcedUpdate();
  void NotifyPackageUpdate(const std::string& version_name);
  void NotifyRefusal(FetchResult result);

  const UpdateSession session_;
  const UpdateWorkerOptions options_;
  std::atomic<bool> update_started_{false};
  mutable std::mutex package_update_mutex_;
  std::optional<std::string> package_update_;
  CCallback stopper_;  // aborts a download in progress when the worker is stopped
  std::mutex listener_mutex_;
  UpdateListener* listener_ = nullptr;
  std::set<FetchResult> told_refusals_;  // worker thread only
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace maintenance
