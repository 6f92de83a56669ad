// The windows the main window opens, one registration each with the window opener; which command
// opens which window is the opener's table. A command whose window is not registered here opens
// nothing.
#include "deployment/settings.h"
#include "mainwindow/display_settings/setting_dialog.h"
#include "mainwindow/keyword_windows/keyword_dialog.h"
#include "mainwindow/keyword_windows/light_keyword_dialog.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/popups/about_dialog.h"
#include "mainwindow/popups/link_opener.h"
#include "mainwindow/web_tabs/web_tab_opener.h"
#include "service/zav_base_client.h"
#include "store/config_store.h"

namespace mainframe {

void MainFrame::RegisterWindows() {
  using opener::OpenRequest;
  using opener::WindowKind;
  opener_.RegisterWindow(WindowKind::kAbout,
                         [](const OpenRequest&) { return std::make_unique<popups::AboutDialog>(); });
  opener_.RegisterWindow(WindowKind::kDisplaySettings, [this](const OpenRequest&) {
    return std::make_unique<display::SettingDialog>(Handle());
  });
  opener_.RegisterWindow(WindowKind::kFeaturedKeywords, [](const OpenRequest&) {
    return std::make_unique<keyword_windows::KeywordDialog>();
  });
  opener_.RegisterWindow(WindowKind::kHighlightKeywords, [this](const OpenRequest&) {
    return std::make_unique<keyword_windows::LightKeyWordDialog>(Handle());
  });
  opener_.RegisterAction(WindowKind::kBrowser, [this](const OpenRequest& r) { OpenWebLink(r.command.link); });
  opener_.RegisterAction(WindowKind::kWebTab, [this](const OpenRequest& r) {
    const auto& links = deployment::Current().links;
    auto it = links.find(r.command.link);
    if (it != links.end() && !it->second.empty()) OpenWebTab(r.command.title, it->second);
  });
}

void MainFrame::OpenWebTab(const std::string& title, const std::string& address) {
  const webtabs::PageIdentity identity{client_.LastSessionId(), client_.UserID(), client_.Account(),
                                       client_.Session().Password()};
  webtabs::OpenOrSelectWebTab({tab_bar_, pages_, SkinFolder()}, store::ConfigDB(), identity, title, address);
}

void MainFrame::OpenWebLink(const std::string& link) {
  const auto& links = deployment::Current().links;
  auto it = links.find(link);
  if (it == links.end() || it->second.empty()) return;
  if (hooks_.open_url) {
    hooks_.open_url(it->second);
  } else {
    popups::OpenLink(it->second);
  }
}

}  // namespace mainframe
