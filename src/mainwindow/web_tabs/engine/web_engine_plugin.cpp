// The web engine plugin: the one part of the client that sees Qt WebEngine. It makes the views of
// web tabs and advert panels, with the scripts every page gets, the advert pages' outside links
// and the downloads, and carries out the navigation bar's commands.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QObject>
#include <QProgressDialog>
#include <QString>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "mainwindow/web_tabs/engine/browser_engine.h"

namespace web_tabs {
namespace {

// Runs in the page's own world before its scripts, so that they see it: window.external with
// getAccount() and nothing else.
constexpr char kExternalObjectScript[] = R"((function () {
  var external = Object.freeze({ getAccount: function () { return ""; } });
  try {
    Object.defineProperty(window, "external", { value: external, writable: false, configurable: false });
  } catch (e) {
    window.external = external;
  }
})();)";

// A page's window.open answers nothing unless the user has just acted in the page. The
// engine's popup blocker refuses such calls anyway, but each refusal still costs the client a
// round trip and memory that is not given back (a page calling it in a loop grew the client by
// a third of a megabyte a second); refused here, the call never leaves the page's process.
constexpr char kWindowOpenGuardScript[] = R"((function () {
  var open = window.open;
  var guarded = function () {
    if (navigator.userActivation && navigator.userActivation.isActive) return open.apply(window, arguments);
    return null;
  };
  try {
    Object.defineProperty(window, "open", { value: guarded, writable: false, configurable: false });
  } catch (e) {
    window.open = guarded;
  }
})();)";

// A script run in every frame's own world before the page's scripts, so that they see what it sets.
QWebEngineScript BeforePageScript(const char* name, const char* source) {
  QWebEngineScript script;
  script.setName(QString::fromLatin1(name));
  script.setSourceCode(QString::fromUtf8(source));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  return script;
}

// Asks where to save, shows the progress, and leaves the file where it was saved.
void SaveDownload(QWebEngineDownloadRequest* download, QWidget* parent) {
  const QString suggested = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存文件"), suggested);
  if (path.isEmpty()) {
    download->cancel();
    return;
  }
  const QFileInfo target(path);
  download->setDownloadDirectory(target.absolutePath());
  download->setDownloadFileName(target.fileName());

  auto* progress = new QProgressDialog(QStringLiteral("正在下载 %1").arg(target.fileName()),
                                       QStringLiteral("取消"), 0, 100, parent);
  progress->setWindowTitle(QStringLiteral("下载"));
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, progress,
                   [download, progress] {
                     const qint64 total = download->totalBytes();
                     if (total > 0) {
                       progress->setValue(static_cast<int>(download->receivedBytes() * 100 / total));
                     } else {
                       progress->setMaximum(0);  // size unknown: a busy bar
                     }
                   });
  QObject::connect(progress, &QProgressDialog::canceled, download, &QWebEngineDownloadRequest::cancel);
  QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, progress,
                   [progress] { progress->close(); });
  download->accept();
  progress->show();
}

// Downloads are the profile's: its handler is set once, when its first view is made.
void HandleDownloadsOf(QWebEngineProfile* profile) {
  if (profile->property("vovuzozo_downloads").toBool()) return;
  profile->setProperty("vovuzozo_downloads", true);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                   [](QWebEngineDownloadRequest* download) {
                     QWidget* parent = nullptr;
                     if (QWebEnginePage* page = download->page()) {
                       parent = QWebEngineView::forPage(page);
                     }
                     SaveDownload(download, parent);
                   });
}

// Tells of each real click or activating key press of the user inside the view. A page's scripts
// cannot make these: they reach the view from the window system only.
class UserActionWatcher : public QObject {
 public:
  UserActionWatcher(QWidget* view, std::function<void()> user_acted)
      : QObject(view), view_(view), user_acted_(std::move(user_acted)) {
    // The engine's input widget inside the view changes as pages load: watch them all.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (IsUserAction(event) && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget == view_ || view_->isAncestorOf(widget)) user_acted_();
    }
    return false;
  }

 private:
  static bool IsUserAction(const QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  }

  QWidget* view_;
  std::function<void()> user_acted_;
};

// A page whose clicked links leave it: each goes to the outside opener, and the page stays. A
// window the page opens is a page of this kind that hands over its first address and goes. Either
// needs a click of the user in the view just before, and one click opens one address: a page that
// opens windows from a timer or clicks its own links opens nothing.
class OutsideLinksPage : public QWebEnginePage {
 public:
  OutsideLinksPage(QWebEngineProfile* profile, const BrowserViewOptions& options, QObject* parent,
                   bool opened_window)
      : QWebEnginePage(profile, parent), options_(options), opened_window_(opened_window) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
    if (opened_window_) {
      // Made only after a click that createWindow has used up.
      options_.open_outside(url.toString().toStdString());
      deleteLater();
      return false;
    }
    if (main_frame && type == NavigationTypeLinkClicked) {
      if (options_.take_gesture()) options_.open_outside(url.toString().toStdString());
      return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, main_frame);
  }
  QWebEnginePage* createWindow(WebWindowType) override {
    if (!options_.take_gesture()) return nullptr;
    return new OutsideLinksPage(profile(), options_, this, true);
  }

 private:
  BrowserViewOptions options_;
  bool opened_window_;
};

}  // namespace

// Outside the unnamed namespace: moc names the class in what it generates.
class WebEnginePlugin : public QObject, public BrowserEngine {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VOVUZOZO_BROWSER_ENGINE_IID)
  Q_INTERFACES(web_tabs::BrowserEngine)

 public:
  QWidget* MakeView(const BrowserViewOptions& options) override {
    auto* view = new QWebEngineView;
    if (options.open_outside) {
      new UserActionWatcher(view, options.user_acted);
      auto* page = new OutsideLinksPage(view->page()->profile(), options, view, false);
      // The engine's own popup blocker stops a window.open without a user's click inside the page,
      // before anything is made for it: a page that calls it in a loop would otherwise have a new
      // page made and thrown away each time, and both the client and the page's process grow.
      page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
      view->setPage(page);
      view->setContextMenuPolicy(Qt::NoContextMenu);  // no back, forward or reload in an advert
    }
    view->page()->scripts().insert(BeforePageScript("external-object", kExternalObjectScript));
    view->page()->scripts().insert(BeforePageScript("window-open-guard", kWindowOpenGuardScript));
    HandleDownloadsOf(view->page()->profile());
    if (!options.homepage.empty()) view->load(QUrl(QString::fromStdString(options.homepage)));
    return view;
  }

  void Command(QWidget* widget, BrowserCommand command) override {
    auto* view = qobject_cast<QWebEngineView*>(widget);
    if (!view) return;
    switch (command) {
      case BrowserCommand::kBack:
        view->back();
        break;
      case BrowserCommand::kForward:
        view->forward();
        break;
      case BrowserCommand::kReload:
        view->reload();
        break;
      case BrowserCommand::kStop:
        view->stop();
        break;
    }
  }
};

}  // namespace web_tabs

#include "web_engine_plugin.moc"
