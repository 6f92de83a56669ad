#pragma once
// The browser of a web tab: a control that hosts the web engine's view. Given the attributes
// "homepage" (the address) and "autonavi" ("true"), it navigates there as soon as it is made.
// Scripts of its pages find one external object, window.external, whose getAccount() returns the
// empty text; nothing else of the program is reachable from a page. The browser keeps its own
// context menu and handles downloads as a desktop browser does: it asks where to save, shows the
// progress and never opens a downloaded file. The engine is a plugin loaded with the first view
// (engine/web_engine_loader.h); where it is not installed, the browser says so in place of the page.
#include <functional>
#include <memory>
#include <string>

#include "ui/control.h"

namespace web_tabs {

// Shown in place of a page when the web engine plugin is not installed or does not load.
inline constexpr char kWebEngineMissingText[] =
    "网页组件没有安装或无法加载，不能显示网页。其他功能照常使用。";

// What the navigation bar asks of the browser.
class BrowserCommands {
 public:
  virtual ~BrowserCommands() = default;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Reload() = 0;
  virtual void Stop() = 0;
};

// The control ("WebBrowser"). The web engine is loaded when the first view is made, not before.
std::unique_ptr<ui::Control> CreateWebBrowser();

// The browser of an advert panel: it shows `address` as soon as it is made, keeps no history
// and, instead of replacing the advert, hands a link the user clicks (or a page opening a new
// window) to `open_outside`.
using OpenOutside = std::function<void(const std::string& address)>;
std::unique_ptr<ui::Control> CreateAdvertBrowser(const std::string& address, OpenOutside open_outside);

// Makes the browser's view now (it navigates to its home page when "autonavi" is "true").
void StartBrowser(ui::Control& browser);

// The commands of a browser made by CreateWebBrowser; nullptr for any other control.
BrowserCommands* CommandsOf(ui::Control* control);

}  // namespace web_tabs
