#pragma once
// CIEBrowserUI: the page of a web tab. When created it loads the sub-layout "IEBrowser.xml" (the
// navigation bar) from the skin folder and takes its root as its only child; the browser goes into
// that root after the bar. Without the sub-layout the page has no root: a browser given to it is
// dropped and the page stays empty.
#include <filesystem>
#include <memory>
#include <string>

#include "ui/container.h"

namespace web_tabs {

inline constexpr char kBrowserLayout[] = "IEBrowser.xml";
inline constexpr char kBackButton[] = "IE_backbtn";
inline constexpr char kForwardButton[] = "IE_forwardbtn";
inline constexpr char kRefreshButton[] = "IE_refreshbtn";
inline constexpr char kStopButton[] = "IE_stopbtn";

class CIEBrowserUI : public ui::Container {
 public:
  explicit CIEBrowserUI(const std::filesystem::path& skin_folder);

  // Adds the browser to the root after the navigation bar; the browser kept, or nullptr when the
  // page has no root.
  ui::Control* AttachBrowser(std::unique_ptr<ui::Control> browser);
  ui::Control* Browser() const { return browser_; }
  bool HasNavigationBar() const { return root_ != nullptr; }

  // A "click" of a control: handled (true) only when the control lies inside this page and the
  // page has a browser; the navigation buttons act on the browser.
  bool HandleClick(const ui::Control& sender);

  // Showing or hiding the page shows or hides its children, the browser with them.
  void SetVisible(bool visible) override;

 private:
  ui::Container* root_ = nullptr;
  ui::Control* browser_ = nullptr;
};

// The web page that holds the control, or nullptr.
CIEBrowserUI* PageOf(const ui::Control* control);

}  // namespace web_tabs
