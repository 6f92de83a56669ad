#pragma once
// Opening a web tab of the main window, or selecting the open tab of that title. A new tab goes
// directly after the feed's tab, so the web tabs stand newest first; its page gets the same place
// among the pages; the tab history gets the title as its newest row, with the address as given.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/web_tabs/core/address_placeholders.h"
#include "ui/container.h"

class CppSQLite3DB;

namespace web_tabs {

inline constexpr int kWebTabMaxWidth = 150;
inline constexpr int kWebTabHeight = 38;

// Where web tabs go: the main window's tab bar ("TabCtrl") and its pages ("switch"); either may
// be missing.
struct WebTabPlace {
  ui::Container* tab_bar = nullptr;
  ui::TabLayout* pages = nullptr;
  std::filesystem::path skin_folder;  // where the page finds its sub-layout
};

enum class WebTabOutcome {
  kNothing,   // no tab bar or no pages
  kSelected,  // a tab of that title was open
  kOpened,
};

// Makes the browser control of a new page. Default: the web engine's (web_browser.h).
using BrowserFactory = std::function<std::unique_ptr<ui::Control>()>;

WebTabOutcome OpenOrSelectWebTab(const WebTabPlace& place, CppSQLite3DB& db, const PageIdentity& identity,
                                 const std::string& title, const std::string& address,
                                 const BrowserFactory& make_browser = {});

}  // namespace web_tabs
