#pragma once
// What the browser controls of the web tabs and advert panels (web_browser.h) ask of the web
// engine. The engine is a plugin of its own (web_engine_plugin.cpp), loaded with the first web page
// (web_engine_loader.h), so that a client that never shows a web page never maps the engine's
// libraries. Only Qt and standard types cross between the two: the plugin links nothing of ours.
#include <QtPlugin>
#include <functional>
#include <string>

class QWidget;

namespace web_tabs {

// What a new view is to be.
struct BrowserViewOptions {
  std::string homepage;  // loaded at once when not empty
  // Set for an advert's view: a link the user clicks, or a window the page opens, goes here
  // instead of into the view, and only when take_gesture() grants it.
  std::function<void(const std::string& address)> open_outside;
  std::function<void()> user_acted;    // told of each real click or activating key press in the view
  std::function<bool()> take_gesture;  // whether a user action just before may open an address (once)
};

enum class BrowserCommand { kBack, kForward, kReload, kStop };

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // A new view without a parent; the caller owns it.
  virtual QWidget* MakeView(const BrowserViewOptions& options) = 0;
  // Acts on a view this engine made; anything else is left alone.
  virtual void Command(QWidget* view, BrowserCommand command) = 0;
};

}  // namespace web_tabs

#define VOVUZOZO_BROWSER_ENGINE_IID "net.vovuzozo.BrowserEngine/1"
Q_DECLARE_INTERFACE(web_tabs::BrowserEngine, VOVUZOZO_BROWSER_ENGINE_IID)
