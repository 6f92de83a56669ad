/*
 * Runs the update check on its own thread. Run waits for a login, then calls TryUpdate every
 * kCheckPeriod until it returns true (an update copy started, or the package manager's case
 * announced) or a sleep is stopped. TryUpdate chains CheckForUpdate, the can_replace test,
 * FetchVerifiedRelease and StartUpdateMode, and reports to a listener that SetListener may change
 * from another thread under listener_mutex_. The destructor sets stop_, aborts a running download
 * through stopper_ and interrupts the clock's sleep before joining.
 */
#include "maintenance/update_worker.h"

#include "deployment/settings.h"
#include "maintenance/update_launch.h"
#include "platform/folders.h"

namespace maintenance {

UpdateWorkerOptions DefaultUpdateWorkerOptions() {
  UpdateWorkerOptions options;
  options.download_folder = platform::DataFolder();
  options.installed_executable = platform::ProgramPath();
  options.public_key_hex = deployment::Current().update_public_key;
  return options;
}

UpdateWorker::UpdateWorker(UpdateSession session, UpdateWorkerOptions options)
    : session_(std::move(session)), options_(std::move(options)), stopper_(*options_.clock) {}

UpdateWorker::~UpdateWorker() {
  if (!thread_.joinable()) return;
  stop_ = true;
  // The abort flag stops a transfer at its next progress report and Interrupt wakes a sleep, so
  // join does not wait out kCheckPeriod or a whole download.
  stopper_.abort_requested = true;
  options_.clock->Interrupt();
  thread_.join();
}

void UpdateWorker::Start() {
  // A second Start while the thread exists does nothing.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void UpdateWorker::SetListener(UpdateListener* listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = listener;
}

void UpdateWorker::Run() {
  platform::Clock& clock = *options_.clock;
  while (!session_.logged_in()) {
    if (!clock.SleepFor(kLoginPoll, stop_)) return;
  }
  while (!stop_) {
    if (!update_started_ && TryUpdate()) return;
    if (!clock.SleepFor(kCheckPeriod, stop_)) return;
  }
}

bool UpdateWorker::TryUpdate() {
  const auto answer = CheckForUpdate(session_.account_name(), options_.fetch_text, *options_.clock);
  if (!answer) return false;
  if (!options_.can_replace(options_.installed_executable)) {
    // Nothing is downloaded that could not be installed; telling the user once is enough.
    NotifyPackageUpdate(answer->ver_name);
    return true;
  }
  const FetchResult fetched = FetchVerifiedRelease(
      answer->url, options_.download_folder, options_.public_key_hex, &stopper_, options_.download_limit);
  if (fetched != FetchResult::kVerified) {
    NotifyRefusal(fetched);
    // A failed fetch returns false, so the next check after kCheckPeriod tries the download again.
    return false;
  }
  const auto executable = UpdateExecutablePath(options_.download_folder);
  if (!StartUpdateMode(executable, options_.installed_executable)) {
    // Nothing will replace the client: announcing the update would only make it quit for nothing.
    std::error_code ignored;
    std::filesystem::remove(executable, ignored);
    return false;
  }
  update_started_ = true;
  // Only isimm == 1 notifies the listener; any other value starts the update copy without a
  // notification.
  if (answer->isimm == 1) NotifyForcedUpdate();
  return true;
}

std::optional<std::string> UpdateWorker::package_update() const {
  std::lock_guard lock(package_update_mutex_);
  return package_update_;
}

void UpdateWorker::NotifyPackageUpdate(const std::string& version_name) {
  {
    std::lock_guard lock(package_update_mutex_);
    package_update_ = version_name;
  }
  std::lock_guard lock(listener_mutex_);
  if (listener_ != nullptr) listener_->PackageUpdateFound();
}

void UpdateWorker::NotifyRefusal(FetchResult result) {
  // Other failures are tried again quietly; a refusal is told once, not at every check.
  const char* text = RefusalText(result);
  // insert reports false for a result already told, so each refusal kind reaches the listener at
  // most once per worker.
  if (text == nullptr || !told_refusals_.insert(result).second) return;
  std::lock_guard lock(listener_mutex_);
  if (listener_ != nullptr) listener_->UpdateRefused(text);
}

void UpdateWorker::NotifyForcedUpdate() {
  std::lock_guard lock(listener_mutex_);
  if (listener_ != nullptr) listener_->ForcedUpdate();
}

}  // namespace maintenance
