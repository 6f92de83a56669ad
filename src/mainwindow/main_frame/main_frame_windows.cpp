// The windows the main window opens, one registration each with the window opener; which command
// opens which window is the opener's table. A command whose window is not registered here opens
// nothing.
#include "deployment/settings.h"
#include "mainwindow/advanced_search/search_dialog.h"
#include "mainwindow/custom_search/search_customer_dialog.h"
#include "mainwindow/custom_search/search_mgr_dialog.h"
#include "mainwindow/display_settings/setting_dialog.h"
#include "mainwindow/keyword_windows/keyword_dialog.h"
#include "mainwindow/keyword_windows/light_keyword_dialog.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/popups/about_dialog.h"
#include "mainwindow/popups/link_opener.h"
#include "ui/dialogs.h"

namespace mainframe {
namespace {

// The editor as the manager opens it to add a customised search.
constexpr char kManagerEditorTitle[] = "信息定制与搜索";

}  // namespace

void MainFrame::RegisterWindows() {
  using opener::OpenRequest;
  using opener::WindowKind;
  opener_.RegisterWindow(WindowKind::kAbout,
                         [](const OpenRequest&) { return std::make_unique<popups::AboutDialog>(); });
  opener_.RegisterWindow(WindowKind::kAdvancedSearch, [this](const OpenRequest&) {
    return std::make_unique<advsearch::SearchDialog>(client_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kCustomSearchEditor, [this](const OpenRequest&) {
    return std::make_unique<customsearch::SearchCustomerDialog>(client_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kCustomSearchManager, [this](const OpenRequest&) {
    return std::make_unique<customsearch::SearchMgrDialog>([this](ui::Window& manager) {
      customsearch::SearchCustomerDialog editor(client_, Handle(),
                                                customsearch::SearchCustomerDialog::Mode::kManager);
      if (editor.Create(&manager, ui::WindowOptions{kManagerEditorTitle})) {
        editor.CenterWindow();
        ui::RunModal(editor, &manager);
      }
    });
  });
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
