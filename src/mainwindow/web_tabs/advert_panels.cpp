#include "mainwindow/web_tabs/advert_panels.h"

#include "mainwindow/web_tabs/web_browser.h"

namespace web_tabs {
namespace {

// Shown on the window: the panel and every container around it.
bool Shown(const ui::Control& control) {
  for (const ui::Control* c = &control; c != nullptr; c = c->Parent()) {
    if (!c->IsVisible()) return false;
  }
  return true;
}

}  // namespace

bool FillAdvertPanel(ui::Container& panel, const std::string& address,
                     const AdvertBrowserFactory& make_browser) {
  if (!Shown(panel) || panel.Count() > 0 || address.empty() || !make_browser) return false;
  ui::Control* browser = panel.Add(make_browser(address));
  if (browser == nullptr) return false;
  StartBrowser(*browser);
  return true;
}

}  // namespace web_tabs
