#include "ui/toolkit.h"

#include <QApplication>
#include <cstdlib>
#include <mutex>

#include "ui/accessibility_internal.h"
#include "ui/fonts.h"
#include "ui/image_string.h"
#include "ui/markup.h"
#include "ui/window_internal.h"

namespace ui {
namespace fs = std::filesystem;
namespace {
std::mutex g_mutex;
fs::path g_root;
}  // namespace

Toolkit::Toolkit(int& argc, char** argv) {
  if (!QApplication::instance()) {
    ChooseWebContentDrawing();
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  // The program ends its message loop itself (the main window quits it); closing the last
  // window, such as the login window before the main window shows, must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFaceSubstitutions();
  InstallAccessibility();
}

Toolkit::~Toolkit() {
  // Qt's pixmaps and fonts must go before the application does.
  ClearSkinImageCache();
  ClearMarkupCaches();
  ClearFontCache();
  app_.reset();
}

void Toolkit::SetResourceRoot(const fs::path& data_folder) {
  {
    std::lock_guard lock(g_mutex);
    g_root = data_folder;
  }
  SetCurrentSkinFolder(SkinFolderIn(data_folder));
  ClearSkinImageCache();
}

fs::path Toolkit::ResourceRoot() {
  std::lock_guard lock(g_mutex);
  return g_root;
}

fs::path Toolkit::InstalledSkinFolder() {
  std::error_code ec;
  if (const char* env = std::getenv("VOVUZOZO_SKIN_DIR"); env && *env) return fs::path(env);
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path();
  fs::path dir = exe.parent_path();
  for (const fs::path& candidate : {dir / "skin", dir.parent_path() / "share" / "vovuzozo" / "skin"}) {
    if (fs::is_directory(candidate, ec)) return candidate;
  }
#ifdef VOVUZOZO_SKIN_SOURCE
  // A program run from its build folder uses the skin of its source tree.
  if (fs::is_directory(VOVUZOZO_SKIN_SOURCE, ec)) return fs::path(VOVUZOZO_SKIN_SOURCE);
#endif
  return fs::path();
}

SkinInstallResult Toolkit::InstallSkin(const fs::path& data_folder, const fs::path& installed_skin) {
  SkinInstallResult result = ui::InstallSkin(installed_skin, data_folder);
  SetResourceRoot(data_folder);
  return result;
}

int Toolkit::Run() {
  return QApplication::exec();
}

void Toolkit::Quit(int code) {
  QCoreApplication::exit(code);
}

}  // namespace ui
