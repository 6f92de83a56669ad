// The client's entry point: wires the start-up to this process, its user and its windows.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/client_options.h"
#include "app/crash_report_mode.h"
#include "app/gui_prompt.h"
#include "crash/crash_handler.h"
#include "deployment/settings.h"
#include "login/login_dialog.h"
#include "maintenance/update_worker.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/popups/popup_dialog.h"
#include "platform/folders.h"
#include "service/http_cancellation.h"
#include "service/web_endpoints.h"
#include "service/zav_base_client.h"
#include "startup/command_line.h"
#include "startup/config_store_access.h"
#include "startup/startup.h"
#include "store/config_store.h"
#include "ui/toolkit.h"
#ifdef VOVUZOZO_CRASH_SWITCH
#include "app/test_crash.h"
#endif

namespace {

bool NonInteractive() {
  const char* v = std::getenv("VOVUZOZO_NONINTERACTIVE");
  return v && std::string(v) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  // A crashed client's reporter: it only sends the report, and a crash of its own is not reported.
  if (auto request = crash::ParseReporterArguments(argc, argv)) {
    return app::RunCrashReportMode(*request, argc, argv);
  }
  // The crash handler comes first, before the toolkit, the store or any thread.
  const std::filesystem::path dump_file = platform::DataFolder() / crash::kDumpFileName;
  crash::InstallCrashHandler({dump_file, {}, service::kClientVersion});

  // --help, --version and usage errors end here, before settings are read or anything starts.
#ifdef VOVUZOZO_CRASH_SWITCH
  static constexpr std::string_view kTestSwitches[] = {"--test-crash="};
  const app::ClientOptions options = app::ParseClientOptions(argc, argv, kTestSwitches);
#else
  const app::ClientOptions options = app::ParseClientOptions(argc, argv);
#endif
  if (options.action != app::ClientAction::kRun) return app::FinishWithoutRunning(options);

  // Deployment settings first: a bad settings file stops the program before anything starts.
  deployment::LoadResult settings = deployment::LoadFromEnvironment();
  for (const std::string& warning : settings.warnings) std::cerr << "deployment: " << warning << std::endl;
  if (!settings.ok()) {
    std::cerr << "deployment: " << settings.error << std::endl;
    return 2;
  }
  deployment::Install(settings.settings);

  startup::StartupInputs inputs;
  inputs.command_line = startup::JoinArguments(argc, argv);
  const bool update_mode = startup::ParseCommandLine(inputs.command_line).mode == startup::Mode::Update;
  // The one service client, made first so its probes run while the start-up goes on.
  service::ZavBaseClient* client = update_mode ? nullptr : &service::TheClient();

  std::unique_ptr<ui::Toolkit> toolkit;
  auto ensure_toolkit = [&] {
    if (!toolkit) toolkit = std::make_unique<ui::Toolkit>(argc, argv);
  };
  app::GuiPrompt gui_prompt(ensure_toolkit);
  app::ConsolePrompt console_prompt;
  const bool interactive = !NonInteractive();

  startup::SystemProcesses processes;
  inputs.folders = startup::SystemFolders();
  inputs.prompt = interactive ? static_cast<platform::Prompt*>(&gui_prompt) : &console_prompt;
  inputs.processes = &processes;
  inputs.store = startup::ConfigStoreAccess();

  startup::StartupHooks& hooks = inputs.hooks;
  hooks.instance_lock_held = [](int descriptor) { crash::ReleaseOnCrash(descriptor); };
  hooks.set_resource_root = [](const std::filesystem::path& data_folder) {
    ui::Toolkit::SetResourceRoot(data_folder);
  };
  if (client) {
    hooks.set_application_name = [client](const std::string& name) { client->SetAppName(name); };
  }
  bool main_window_open = false;
  // The update worker outlives the main window, which listens to it.
  std::unique_ptr<maintenance::UpdateWorker> update_worker;
  std::unique_ptr<main_frame::MainFrame> main_window;
  if (client) {
    hooks.start_update_worker = [&] {
      // Past the single-instance check: one client sends what an earlier crash left.
      app::SendKeptCrashReport(dump_file, service::kClientVersion);
      // Logged in once stays logged in for the worker: it waits for the first login only.
      auto seen_login = std::make_shared<std::atomic<bool>>(false);
      maintenance::UpdateSession session{[client, seen_login] {
                                           if (client->LoggedIn()) *seen_login = true;
                                           return seen_login->load();
                                         },
                                         [client] { return client->Account(); }};
      update_worker =
          std::make_unique<maintenance::UpdateWorker>(session, maintenance::DefaultUpdateWorkerOptions());
      update_worker->Start();
    };
  }
  if (interactive && client) {
    hooks.prepare_toolkit = [&] {
      ensure_toolkit();
      ui::Toolkit::InstallSkin(ui::Toolkit::ResourceRoot());
      // Runs without a display (the demo under Xvfb) keep images of the windows there.
      if (const char* dir = std::getenv("VOVUZOZO_SCREENSHOT_DIR"); dir && *dir) {
        ui::Toolkit::RecordWindowImages(dir);
      }
      return true;
    };
    hooks.run_login_window = [&] {
      // The store the start-up opened; the session's windows reach it only through these two.
      CppSQLite3DB& config_store = store::ConfigDB();
      login::LoginDialog login(*client, store::SavedAccounts(config_store), [&] {
        main_frame::MainFrameHooks main_hooks;
        main_hooks.update_worker = update_worker.get();
        main_window = std::make_unique<main_frame::MainFrame>(*client, config_store, main_hooks);
        if (!main_window->CreateMainWindow()) {
          std::cerr << "main window: " << main_window->LastError() << std::endl;
          main_window.reset();
          return false;
        }
        main_window->CenterWindow();
        main_window->ShowMaximized();
        main_window_open = true;
        return true;
      });
      login.Create(nullptr, ui::WindowOptions{"登录"});
      login.CenterWindow();
      return login.ShowModal();
    };
    hooks.run_message_loop = [&] {
#ifdef VOVUZOZO_CRASH_SWITCH
      if (main_window_open) app::CrashOnPurpose(app::TestCrashFromArguments(argc, argv));
#endif
      if (main_window_open) ui::Toolkit::Run();
    };
    hooks.shut_down = [&] {
      popups::PopupDialog::CloseAll();
      service::CancelHttpRequests();  // the advert fetch and the update worker end at once
      client->Halt();
      toolkit.reset();
    };
  }
  const int result = startup::Run(inputs);
  // Whatever way the run ended, no request in flight holds a thread that is joined below.
  service::CancelHttpRequests();
  return result;
}
