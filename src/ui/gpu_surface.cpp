#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

#include "ui/window_internal.h"

namespace ui {
namespace {

constexpr char kQuickBackendVariable[] = "QT_QUICK_BACKEND";
constexpr char kSoftwareBackend[] = "software";

bool WebContentDrawnBySoftware() {
  return qEnvironmentVariable(kQuickBackendVariable) == QLatin1String(kSoftwareBackend);
}

}  // namespace

void ChooseWebContentDrawing() {
  // The pages shown here are adverts and portal pages, which look the same drawn without a GPU;
  // so drawn, the client loads no OpenGL driver (under a software driver, some 60 MB resident
  // from the start) and its windows need no GPU surface. A backend the user names still wins.
  if (!qEnvironmentVariableIsSet(kQuickBackendVariable)) qputenv(kQuickBackendVariable, kSoftwareBackend);
  // Only an engine drawing on the GPU shares OpenGL contexts with the windows. The shared context is
  // made with the application, which loads the OpenGL driver at the start (under a software driver
  // some 45 MB mapped) whether or not a web page is ever shown: drawn by software, there is none.
  if (!WebContentDrawnBySoftware()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void PrepareSurfaceForGpuContent(QWidget& top_level) {
  // Where the display offers no OpenGL the engine draws without it, and where nothing reaches a
  // screen (the offscreen and minimal platforms of tests) there is no native window to keep.
  const QString platform = QGuiApplication::platformName();
  if (WebContentDrawnBySoftware() || !QOpenGLContext::globalShareContext() ||
      platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
      top_level.testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  // Qt picks a top-level's surface when it creates the native window, from the children it has
  // then; a GPU-drawn child added later (the web engine's view) makes it destroy and create the
  // native window again, which drops its state and leaves owned windows pointing at a window that
  // is gone. A hidden, never-drawn GPU child from the start gives the window that surface at once.
  auto* placeholder = new QOpenGLWidget(&top_level);
  placeholder->setObjectName(QStringLiteral("gpu_surface"));
  placeholder->setAttribute(Qt::WA_DontShowOnScreen);
  placeholder->hide();
}

}  // namespace ui
