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
#include "mainwindow/message_list/message_list.h"
#include "mainwindow/notice_detail/detail_dialog.h"
#include "mainwindow/popups/about_dialog.h"
#include "mainwindow/popups/link_opener.h"
#include "mainwindow/publish/send_dialog.h"
#include "mainwindow/user_info/user_info_dialog.h"
#include "mainwindow/web_tabs/web_tab_opener.h"
#include "service/zav_base_client.h"
#include "ui/dialogs.h"

namespace main_frame {
namespace {

// The editor as the manager opens it to add a customised search.
constexpr char kManagerEditorTitle[] = "信息定制与搜索";

}  // namespace

// RegisterWindow pairs a kind with a factory that builds the window to show. RegisterAction pairs
// a kind with a callback that does the work itself: here it opens a browser or a web tab.
void MainFrame::RegisterWindows() {
  using window_opener::OpenRequest;
  using window_opener::WindowKind;
  opener_.RegisterWindow(WindowKind::kAbout,
                         [](const OpenRequest&) { return std::make_unique<popups::AboutDialog>(); });
  // The detail window works on the double-clicked row; a deletion changes that row in the list.
  opener_.RegisterWindow(WindowKind::kNoticeDetail,
                         [this](const OpenRequest& r) -> std::unique_ptr<ui::Window> {
                           // The sender must be a message list with an activated row; otherwise
                           // the factory returns nullptr.
                           auto* list = dynamic_cast<message_list::CMessageListUI*>(&r.sender);
                           const feed::CMessageElementUI* row = list ? list->ActivatedRow() : nullptr;
                           if (row == nullptr) return nullptr;
                           // A copy of the hooks, so the deletion callback added to it leaves
                           // hooks_ unchanged.
                           notice_detail::DetailDialogHooks hooks = hooks_.detail_window;
                           const int32_t global_id = row->GlobalID;
                           // Captures the list and the notice's id, not the row, because the row
                           // may be replaced before the window reports a deletion.
                           hooks.notice_deleted = [list, global_id] {
                             // The row may have been replaced while the window was open: only the same notice
                             // changes.
                             list->UpdateActivatedRow([global_id](feed::CMessageElementUI& shared) {
                               if (shared.GlobalID == global_id) notice_detail::MarkNoticeDeleted(shared);
                             });
                           };
                           return std::make_unique<notice_detail::DetailDialog>(
                               client_, db_, notice_detail::NoticeOfRow(*row), std::move(hooks));
                         });
  // From the account menu: the reader's own profile.
  opener_.RegisterWindow(WindowKind::kUserInformation, [this](const OpenRequest&) {
    // The window is opened for the logged-in user's own id.
    return std::make_unique<user_info::UserInfoDialog>(client_, client_.Profile().user_id);
  });
  opener_.RegisterWindow(WindowKind::kAdvancedSearch, [this](const OpenRequest&) {
    return std::make_unique<advanced_search::SearchDialog>(client_, db_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kCustomSearchEditor, [this](const OpenRequest&) {
    return std::make_unique<custom_search::SearchCustomerDialog>(client_, db_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kCustomSearchManager, [this](const OpenRequest&) {
    // The manager's callback runs the editor in manager mode, modal over the manager itself. If
    // Create fails, nothing is shown.
    return std::make_unique<custom_search::SearchMgrDialog>(db_, [this](ui::Window& manager) {
      custom_search::SearchCustomerDialog editor(client_, db_, Handle(),
                                                 custom_search::SearchCustomerDialog::Mode::kManager);
      if (editor.Create(&manager, ui::WindowOptions{kManagerEditorTitle})) {
        editor.CenterWindow();
        ui::RunModal(editor, &manager);
      }
    });
  });
  opener_.RegisterWindow(WindowKind::kDisplaySettings, [this](const OpenRequest&) {
    return std::make_unique<display_settings::SettingDialog>(db_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kFeaturedKeywords, [this](const OpenRequest&) {
    return std::make_unique<keyword_windows::KeywordDialog>(db_);
  });
  opener_.RegisterWindow(WindowKind::kHighlightKeywords, [this](const OpenRequest&) {
    return std::make_unique<keyword_windows::LightKeyWordDialog>(db_, Handle());
  });
  opener_.RegisterWindow(WindowKind::kPublish, [this](const OpenRequest&) {
    return std::make_unique<publishui::SendDialog>(client_, db_);
  });
  // The link names a key in the deployment's links.
  opener_.RegisterAction(WindowKind::kBrowser, [this](const OpenRequest& r) { OpenWebLink(r.command.link); });
  opener_.RegisterAction(WindowKind::kWebTab, [this](const OpenRequest& r) {
    const auto& links = deployment::Current().links;
    auto it = links.find(r.command.link);
    // An unknown key or an empty address opens no tab.
    if (it != links.end() && !it->second.empty()) OpenWebTab(r.command.title, it->second);
  });
}

void MainFrame::OpenWebTab(const std::string& title, const std::string& address) {
  // The page is given the session id, user id, account and password of the current session.
  const web_tabs::PageIdentity identity{client_.LastSessionId(), client_.UserID(), client_.Account(),
                                        client_.Session().Password()};
  // Selects the tab if it is already open for the address; otherwise a new tab is opened.
  web_tabs::OpenOrSelectWebTab({tab_bar_, pages_, SkinFolder()}, db_, identity, title, address);
}

void MainFrame::OpenWebLink(const std::string& link) {
  const auto& links = deployment::Current().links;
  auto it = links.find(link);
  // An unknown key or an empty address opens nothing.
  if (it != links.end() && !it->second.empty()) OpenOutside(it->second);
}

void MainFrame::OpenOutside(const std::string& address) {
  // When the hook is set, it takes the place of popups::OpenLink.
  if (hooks_.open_url) {
    hooks_.open_url(address);
  } else {
    popups::OpenLink(address);
  }
}

}  // namespace main_frame
