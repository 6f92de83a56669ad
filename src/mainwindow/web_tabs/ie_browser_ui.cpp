/*
 * Builds the page of a web tab and routes the navigation bar's clicks to its browser. The
 * constructor loads the bar's layout into root_. AttachBrowser then puts the browser into that
 * root and remembers it in browser_. HandleClick uses PageOf to check that a clicked control
 * belongs to this page before turning a button name into a BrowserCommands call. SetVisible pushes
 * visibility down to the children and to the browser.
 */
#include "mainwindow/web_tabs/ie_browser_ui.h"

#include "mainwindow/web_tabs/web_browser.h"
#include "ui/layout_loader.h"
#include "ui/skin_folder.h"

namespace web_tabs {

CIEBrowserUI::CIEBrowserUI(const std::filesystem::path& skin_folder) : ui::Container("IEBrowser") {
  const auto file = ui::FindFileInFolder(skin_folder, kBrowserLayout);
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable skin folder from throwing; the page just
  // stays without a root.
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // The callback returns nullptr for every name it is given.
  ui::LayoutResult loaded = ui::LoadLayoutFile(file, [](const std::string&) { return nullptr; });
  if (!loaded.ok() || !loaded.layout.root) return;
  // A root that cannot hold the browser is no navigation bar for it.
  if (!dynamic_cast<ui::Container*>(loaded.layout.root.get())) return;
  // The static_cast rests on the dynamic_cast check above. Add hands back the control it now
  // holds, which becomes root_.
  root_ = static_cast<ui::Container*>(Add(std::move(loaded.layout.root)));
}

ui::Control* CIEBrowserUI::AttachBrowser(std::unique_ptr<ui::Control> browser) {
  // Without a root, the browser's unique_ptr is destroyed here and nothing is kept.
  if (!root_ || !browser) return nullptr;
  browser_ = root_->Add(std::move(browser));
  return browser_;
}

bool CIEBrowserUI::HandleClick(const ui::Control& sender) {
  // Button names are the same in every page, so the sender must be inside this page. Otherwise a
  // bar in one tab would drive another tab's browser.
  if (!browser_ || PageOf(&sender) != this) return false;
  BrowserCommands* commands = CommandsOf(browser_);
  if (!commands) return false;
  const std::string& name = sender.Name();
  if (name == kBackButton) {
    commands->GoBack();
  } else if (name == kForwardButton) {
    commands->GoForward();
  } else if (name == kRefreshButton) {
    commands->Reload();
  } else if (name == kStopButton) {
    commands->Stop();
  } else {
    return false;
  }
  return true;
}

void CIEBrowserUI::SetVisible(bool visible) {
  ui::Container::SetVisible(visible);
  // Only the page's own children are walked here, which is the root.
  for (size_t i = 0; i < Count(); ++i) ItemAt(i)->SetVisible(visible);
  // The browser is a child of the root, not of the page, so it is set directly as well.
  if (browser_) browser_->SetVisible(visible);
}

// Starts at the control itself and climbs through parents. It returns the nearest enclosing page,
// or nullptr when it reaches the top without one.
CIEBrowserUI* PageOf(const ui::Control* control) {
  for (const ui::Control* c = control; c; c = c->Parent()) {
    if (auto* page = dynamic_cast<const CIEBrowserUI*>(c)) return const_cast<CIEBrowserUI*>(page);
  }
  return nullptr;
}

}  // namespace web_tabs
