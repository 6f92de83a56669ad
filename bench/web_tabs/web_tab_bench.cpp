// What the first web tab costs the client: resident memory and time of the main window against a
// freightd on loopback, before any web tab (the web engine not started) and after the portal tab
// has opened and loaded. As in the client, the engine is not linked: its plugin is loaded with the
// first web page, and whether the engine's libraries or an OpenGL driver are mapped before it is
// counted. The engine renders in processes of its own; their memory is counted apart. One run per
// process: the engine starts once in a process's life.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QSignalSpy>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "deployment/settings.h"
#include "freight_service.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "service/zav_base_client.h"
#include "store/config_store.h"
#include "support/loopback_session.h"
#include "ui/container.h"
#include "ui/hosted_widget.h"
#include "ui/menu.h"
#include "ui/testing/app.h"
#include "ui/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Resident memory of a process in MiB (VmRSS of /proc/<pid>/status).
double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// 1 when a file whose name holds `word` is mapped into this process, else 0.
int Mapped(const std::string& word) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(word, slash) != std::string::npos) return 1;
  }
  return 0;
}

// The web engine's processes started by this one, and their resident memory together.
std::pair<int, double> EngineProcesses() {
  int count = 0;
  double mib = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state, ppid;
    if (!(stat >> pid >> comm >> state >> ppid)) continue;
    if (ppid != parent || comm.find("QtWebEngine") == std::string::npos) continue;
    ++count;
    mib += ResidentMiB(std::stoi(pid));
    // The zygote's children (renderers) belong to the engine too.
    for (const auto& child : std::filesystem::directory_iterator("/proc")) {
      std::ifstream child_stat(child.path() / "stat");
      std::string cpid, ccomm, cstate, cppid;
      if ((child_stat >> cpid >> ccomm >> cstate >> cppid) && cppid == pid) {
        ++count;
        mib += ResidentMiB(std::stoi(cpid));
      }
    }
  }
  return {count, mib};
}

void BM_FirstWebTab(benchmark::State& state) {
  for (auto _ : state) {
    ui::testing::App app;
    freightd::ServiceConfig config;
    config.data_dir = std::filesystem::temp_directory_path() / ("bench_web_tabs_" + std::to_string(getpid()));
    config.listen_address = "127.0.0.1";
    config.port = config.echo_port = config.http_port = 0;
    config.seed = 3;
    freightd::FreightService server(config);
    const freightd::ListeningPorts ports = server.Start();

    deployment::Settings settings = deployment::Current();
    settings.web_host = "127.0.0.1";
    settings.web_port = ports.http;
    settings.links["portal"] = "http://127.0.0.1:" + std::to_string(ports.http) +
                               "/portal.aspx?uid=KT_USERID&account=KT_USERNAME&sid=KT_SESSIONID";
    deployment::Install(settings);
    CppSQLite3DB db;  // the bench's own store, handed to the main window
    if (store::OpenConfigStore(db, app.DataFolder(), [](auto&, auto&) {}).status !=
        store::OpenStatus::Ready) {
      state.SkipWithError("the configuration store did not open");
      return;
    }

    service::ZavBaseClient client(testsupport::LoopbackSessionOptions(ports.tcp));
    client.SetAppName(service::kApplicationName);
    client.Session().Start({"demo", "demo", "bench-machine"});
    if (!ui::testing::WaitFor([&] { return client.LoggedIn(); }, std::chrono::seconds(20))) {
      state.SkipWithError("the demo account did not log in");
      return;
    }

    // Before: the main window up and the city's feed counted.
    const auto opening = Clock::now();
    auto w = app.Open<main_frame::MainFrame>(client, db);
    if (!w || !ui::testing::WaitFor([&] { return w->CityCount() > 0; }, std::chrono::seconds(20))) {
      state.SkipWithError("the main window did not show the feed");
      return;
    }
    state.counters["feed_start_ms"] = Milliseconds(opening);
    state.counters["rss_before_mib"] = ResidentMiB(getpid());
    state.counters["engine_procs_before"] = EngineProcesses().first;
    state.counters["engine_mapped_before"] = Mapped("libQt6WebEngineCore");
    state.counters["gl_driver_mapped_before"] = Mapped("_dri.so") + Mapped("libLLVM");

    // After: "官方网站" chosen and its page loaded.
    const auto choosing = Clock::now();
    ui::testing::Click(w.Find("usermenu"));
    ui::testing::ChooseMenuItem(w->LastOpenedMenu(), "menu_user_website");
    auto* page = dynamic_cast<web_tabs::CIEBrowserUI*>(w.Find<ui::TabLayout>("switch")->ItemAt(1));
    auto* hosted = page ? dynamic_cast<ui::HostedWidget*>(page->Browser()) : nullptr;
    QWidget* view = hosted ? hosted->Hosted() : nullptr;
    if (!view || !view->inherits("QWebEngineView")) {
      state.SkipWithError("no web tab opened (is the web engine plugin built?)");
      return;
    }
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    if (!ui::testing::WaitFor([&] { return !loaded.isEmpty(); }, std::chrono::seconds(60)) ||
        !loaded.first().first().toBool()) {
      state.SkipWithError("the portal page did not load");
      return;
    }
    state.counters["first_tab_ms"] = Milliseconds(choosing);
    state.counters["rss_after_mib"] = ResidentMiB(getpid());
    const auto [processes, engine_mib] = EngineProcesses();
    state.counters["engine_procs_after"] = processes;
    state.counters["engine_rss_mib"] = engine_mib;

    w->CloseNow();
    client.Halt();
    server.Stop();
    db.close();
    std::filesystem::remove_all(config.data_dir);
  }
}
BENCHMARK(BM_FirstWebTab)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen, and the program's own folders kept out of the user's.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto home =
      std::filesystem::temp_directory_path() / ("bench_web_tabs_home_" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "data");
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ui::Toolkit toolkit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
