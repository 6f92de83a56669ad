#pragma once
// The points where the start-up hands over to parts that live elsewhere: the UI toolkit, the
// crash handler's instance lock, the update worker, the service session and the windows. (The
// crash handler itself is installed by main before anything else starts.) An empty hook is
// skipped; without a login window the start-up ends at the point where it would open it.
#include <filesystem>
#include <functional>
#include <string>

namespace startup {

struct StartupHooks {
  // Gives the UI toolkit the data folder as its resource root (both modes).
  std::function<void(const std::filesystem::path& data_folder)> set_resource_root;
  // The single-instance lock's descriptor once the lock is held, and -1 when the start-up lets go
  // of it: a crash releases the lock before it waits for its report.
  std::function<void(int descriptor)> instance_lock_held;
  // Starts the update worker thread, right after the instance record is written.
  std::function<void()> start_update_worker;
  // Prepares the toolkit's libraries for the windows; false ends the start silently (exit 0).
  std::function<bool()> prepare_toolkit;
  // Sets the application name that the service session announces.
  std::function<void(const std::string& name)> set_application_name;
  // Runs the login window modally: 1 after a successful login, when the main window exists.
  std::function<int()> run_login_window;
  // Runs the message loop until the main window ends it.
  std::function<void()> run_message_loop;
  // Releases the toolkit and its libraries.
  std::function<void()> shut_down;
};

}  // namespace startup
