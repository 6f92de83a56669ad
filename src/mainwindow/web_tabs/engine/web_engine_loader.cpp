#include "mainwindow/web_tabs/engine/web_engine_loader.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QString>
#include <QSurfaceFormat>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "mainwindow/web_tabs/core/engine_environment.h"
#include "mainwindow/web_tabs/core/plugin_places.h"
#include "mainwindow/web_tabs/engine/browser_engine.h"

QT_BEGIN_NAMESPACE
// Qt's own setter of the context that every OpenGL context of the application shares with (the
// engine's start-up uses the same).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace web_tabs {
namespace fs = std::filesystem;
namespace {

// The plugin's file name, its folder in the package (below the prefix) and where the build made
// it, from the build (CMake's target).
constexpr char kPluginFile[] = VOVUZOZO_WEB_ENGINE_FILE;
constexpr char kInstalledFolder[] = VOVUZOZO_WEB_ENGINE_INSTALL_DIR;
constexpr char kBuiltPlugin[] = VOVUZOZO_WEB_ENGINE_BUILT_AT;
constexpr char kBuildTree[] = VOVUZOZO_BUILD_TREE;

struct LoaderState {
  std::mutex mutex;
  std::optional<fs::path> only_at;  // the test seam
  bool tried = false;
  BrowserEngine* engine = nullptr;
};

LoaderState& State() {
  static LoaderState state;
  return state;
}

// What the engine's start-up routine does when the engine is linked, before the application is
// made: an OpenGL context that all others share with. Loaded later, the engine finds none, warns and
// fails when its first page is made, even drawing without the GPU. Made here with the first page,
// it loads the OpenGL driver only then.
void ShareOpenGLContexts() {
  if (QOpenGLContext::globalShareContext()) return;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
  // It goes with the application; nothing may find it after.
  QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

BrowserEngine* LoadFrom(const std::vector<fs::path>& places) {
  std::string reasons;
  for (const fs::path& place : places) {
    std::error_code ec;
    if (!fs::is_regular_file(place, ec)) continue;
    ShareOpenGLContexts();
    // Never destroyed: the loader's instance, and the engine with it, stay loaded.
    auto* loader = new QPluginLoader(QString::fromStdString(place.string()));
    if (auto* engine = qobject_cast<BrowserEngine*>(loader->instance())) return engine;
    reasons += "\n  " + place.string() + ": " + loader->errorString().toStdString();
    delete loader;
  }
  if (reasons.empty()) {
    for (const fs::path& place : places) reasons += "\n  " + place.string() + ": not there";
  }
  std::fprintf(stderr, "vovuzozo: the web engine plugin did not load; web pages are not shown:%s\n",
               reasons.c_str());
  return nullptr;
}

}  // namespace

std::vector<fs::path> WebEnginePluginPlaces() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::error_code tree_ec;
  fs::path tree = fs::weakly_canonical(kBuildTree, tree_ec);
  if (tree_ec) tree.clear();
  return PluginPlaces(exe, {kPluginFile, kInstalledFolder, kBuiltPlugin, tree});
}

BrowserEngine* LoadedWebEngine() {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.tried) return state.engine;
  state.tried = true;
  // The engine reads its environment when it starts, which loading it may do.
  PrepareWebEngineOnce();
  state.engine = LoadFrom(state.only_at ? std::vector<fs::path>{*state.only_at} : WebEnginePluginPlaces());
  return state.engine;
}

void LookForWebEngineAt(const fs::path& plugin) {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  state.only_at = plugin.empty() ? std::nullopt : std::optional<fs::path>(plugin);
  if (!state.engine) state.tried = false;
}

}  // namespace web_tabs
