#include "app/crash_report_mode.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "deployment/settings.h"
#include "platform/process.h"
#include "startup/startup.h"
#include "ui/dialogs.h"
#include "ui/toolkit.h"

namespace app {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A message box needs a screen someone looks at: not a scripted run, not an offscreen one.
bool UserCanSeeWindows() {
  if (Environment("VOVUZOZO_NONINTERACTIVE") == "1") return false;
  const std::string platform = Environment("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return false;
  return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
}

}  // namespace

int RunCrashReportMode(const crash::ReportRequest& request, int argc, char** argv) {
  const deployment::LoadResult settings = deployment::LoadFromEnvironment();
  crash::ReporterOptions options;
  options.host = settings.settings.report_host;
  options.port = settings.settings.report_port;
  // Tests shorten the upload's deadline to show it with a host that trickles its answer.
  if (const std::string deadline = Environment("VOVUZOZO_REPORT_DEADLINE_MS"); !deadline.empty()) {
    options.deadline = std::chrono::milliseconds(std::strtol(deadline.c_str(), nullptr, 10));
  }
  options.log_failure = [](const std::string& text) { std::cerr << "crash report: " << text << std::endl; };
  std::unique_ptr<ui::Toolkit> toolkit;
  if (!request.tell_user) {
    // A dump kept from an earlier crash: the user was told then.
  } else if (UserCanSeeWindows()) {
    toolkit = std::make_unique<ui::Toolkit>(argc, argv);
    options.tell_user = [](const std::string& text) { ui::MessageBox(nullptr, text, startup::kProductName); };
  } else {
    options.tell_user = [](const std::string& text) {
      std::cerr << startup::kProductName << ": " << text << std::endl;
    };
  }
  return crash::RunReporter(request, options);
}

void SendKeptCrashReport(const std::filesystem::path& dump_file, const std::string& version) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(dump_file, error)) return;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const auto pid =
      platform::StartProgram(self, {crash::kKeptReportSwitch, dump_file.string(), version}, &error);
  if (!pid) {
    std::cerr << "crash report: " << error.message() << std::endl;
    return;
  }
  platform::ReapWhenEnded(*pid);
}

}  // namespace app
