/*
 * Opens a web tab in the main window's tab bar, or selects it if a tab of that title is already
 * open. A new tab and its CIEBrowserUI page are inserted at the same index, so tab i and page i
 * stay paired. The title and the raw address are written to the tab history first. The browser is
 * then made, pointed at the address with placeholders replaced, attached to the page and started.
 */
#include "mainwindow/web_tabs/web_tab_opener.h"

#include "mainwindow/tab_bar/option_ui_a.h"
#include "mainwindow/tab_bar/tab_bar.h"
#include "mainwindow/web_tabs/core/tab_history.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "mainwindow/web_tabs/web_browser.h"
#include "store/cppsqlite3.h"
#include "store/store_failure.h"

namespace web_tabs {
namespace {

// Directly after the feed's own tab and page.
constexpr size_t kNewTabIndex = 1;

}  // namespace

WebTabOutcome OpenOrSelectWebTab(const WebTabPlace& place, CppSQLite3DB& db, const PageIdentity& identity,
                                 const std::string& title, const std::string& address,
                                 const BrowserFactory& make_browser) {
  if (!place.tab_bar || !place.pages) return WebTabOutcome::kNothing;
  // Only an index above 0 counts as an open web tab; index 0 is the feed's own tab.
  const int open = tab_bar::FindWebTab(*place.tab_bar, title);
  if (open > 0) {
    tab_bar::SelectTab(*place.tab_bar, open);
    return WebTabOutcome::kSelected;
  }

  try {
    // History is written before any control is made. A database failure is logged and opening goes
    // on.
    RememberOpenedTab(db, title, address);
  } catch (const CppSQLite3Exception& error) {
    // The tab opens without a history entry; the user asked for the page, not for the history.
    store::LogStoreFailure("recording an opened web tab", error);
  }

  auto tab = std::make_unique<tab_bar::COptionUIA>();
  tab->SetText(title);
  tab->SetAttribute("maxwidth", std::to_string(kWebTabMaxWidth));
  tab->SetFixedHeight(kWebTabHeight);
  place.tab_bar->AddAt(std::move(tab), kNewTabIndex);

  // The page goes to the same index as its tab so the tab bar and the page switch stay in step.
  // The cast relies on AddAt returning the control just added.
  auto* page = static_cast<CIEBrowserUI*>(
      place.pages->AddAt(std::make_unique<CIEBrowserUI>(place.skin_folder), kNewTabIndex));
  tab_bar::SelectTab(*place.tab_bar, static_cast<int>(kNewTabIndex));

  std::unique_ptr<ui::Control> browser = make_browser ? make_browser() : CreateWebBrowser();
  // With no browser, the tab and an empty page still exist, and the result is still kOpened.
  if (!browser) return WebTabOutcome::kOpened;
  // Placeholders are replaced only in the browser's address; the history above keeps the address
  // as given.
  browser->SetAttribute("homepage", ReplacePlaceholders(address, identity));
  browser->SetAttribute("autonavi", "true");
  // The browser is started only if the page kept it, which needs the page to have found its
  // navigation bar layout.
  if (ui::Control* kept = page->AttachBrowser(std::move(browser))) StartBrowser(*kept);
  return WebTabOutcome::kOpened;
}

}  // namespace web_tabs
