#include "mainwindow/main_frame/main_frame.h"

#include "login/login_dialog.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/main_frame/hosted_controls.h"
#include "mainwindow/popups/popup_advert_fetcher.h"
#include "mainwindow/popups/text_ads.h"
#include "mainwindow/tab_bar/option_ui_a.h"
#include "mainwindow/tab_bar/tab_bar.h"
#include "mainwindow/web_tabs/ie_browser_ui.h"
#include "messages/window_messages.h"
#include "platform/folders.h"
#include "service/zav_base_client.h"
#include "ui/dialogs.h"
#include "ui/toolkit.h"

namespace main_frame {

MainFrame::MainFrame(service::ZavBaseClient& client, CppSQLite3DB& db, MainFrameHooks hooks)
    : client_(client),
      db_(db),
      hooks_(std::move(hooks)),
      opener_(*this, [this] { Close(1); }),  // a window that cannot be created closes the main window
      quick_search_(hooks_.ticks ? hooks_.ticks : [&client] { return client.ClockOf().TickMs(); }) {
  RegisterWindows();
  registered_ = client_.RegisterHandler(this);
  session_events_ =
      client_.Session().Subscribe([this](const service::SessionEvent& e) { OnSessionEvent(e); });
  if (hooks_.update_worker) hooks_.update_worker->SetListener(this);
}

MainFrame::~MainFrame() {
  if (IsCreated()) CloseNow(Result());
  FinalRelease();
}

bool MainFrame::CreateMainWindow() {
  if (!Create(nullptr, ui::WindowOptions{kMainFrameTitle, true})) return false;
  Resize(kMainFrameWidth, kMainFrameHeight);
  SetIcon("app_icon.png");
  return true;
}

std::unique_ptr<ui::Control> MainFrame::CreateControl(const std::string& class_name) {
  return CreateHostedControl(class_name);
}

void MainFrame::Notify(const ui::Notification& n) {
  const std::string sender = n.sender ? n.sender->Name() : std::string();
  // Buttons, menu items and double-clicked rows that open a window go to the opener first.
  if (n.sender && opener_.Open(n.type, *n.sender)) return;
  // The navigation bar of a web tab acts on that tab's browser.
  if (n.type == "click" && n.sender) {
    if (web_tabs::CIEBrowserUI* page = web_tabs::PageOf(n.sender); page && page->HandleClick(*n.sender))
      return;
  }
  if (n.type == "windowinit") {
    OnWindowInit();
  } else if (n.type == "click" && n.sender) {
    OnClick(*n.sender);
  } else if (n.type == "menu" && n.sender) {
    OnMenu(*n.sender);
  } else if (n.type == "itemclick") {
    OnCityTreeClick(n.sender);
  } else if (n.type == "getpagemsg") {
    if (sender == "Master") {
      client_.GetHistoryMsg(static_cast<int32_t>(n.wparam));
    } else {
      client_.SearchPageMsg(static_cast<int32_t>(n.wparam));
    }
  } else if (n.type == tab_bar::kCloseOptionNotification && n.sender && tab_bar_ && pages_) {
    tab_bar::OnCloseOption(*tab_bar_, *pages_, *n.sender);
  } else if (n.type == "selectchanged" && n.sender && tab_bar_ && pages_) {
    tab_bar::OnTabSelectChanged(*tab_bar_, *pages_, *n.sender);
  } else if (n.type == "itemselect" && sender == "keywordcmb") {
    OnKeywordComboSelect(static_cast<int>(n.wparam));
  } else if (n.type == "return" && sender == "stsearchedt") {
    RunQuickSearch();  // Enter in the quick-search bar does what its button does
  }
  // "killfocus", "timer" and "itemactivate" need nothing here.
}

bool MainFrame::KeyPressed(const ui::KeyEvent& key) {
  // Escape is swallowed so that it never closes the main window; Return goes on to the controls.
  return key.key == ui::KeyEvent::Key::kEscape;
}

void MainFrame::FinalRelease() {
  if (released_) return;
  released_ = true;
  if (hooks_.update_worker) hooks_.update_worker->SetListener(nullptr);
  if (registered_) {
    client_.UnregisterHandler(this);
    registered_ = false;
  }
  session_events_.Reset();
  std::unique_ptr<popups::PopupAdvertFetcher> fetcher;
  {
    std::lock_guard lock(mutex_);
    self_ = ui::WindowHandle();
    fetcher = std::move(advert_fetcher_);
    waiting_posts_ = feed::BoundedPostQueue<ui::Message>();
  }
  fetcher.reset();   // its request is bounded by the HTTP time limits
  sound_.Release();  // Qt objects go while the application is still there
  if (hooks_.closed) {
    hooks_.closed(Result());
  } else {
    ui::Toolkit::Quit(0);  // the main window ends the message loop
  }
}

void MainFrame::ShowMessage(const std::string& text, const std::string& caption) {
  ui::MessageBox(this, text, caption);
}

bool MainFrame::AskYesNo(const std::string& text, const std::string& caption) {
  return ui::AskYesNo(this, text, caption);
}

void MainFrame::StopSessionAndClose() {
  StopAndClose();
}

void MainFrame::StopAndClose() {
  client_.Halt();
  Close(1);
}

void MainFrame::EndProcess() {
  if (hooks_.end_process) {
    hooks_.end_process();
  } else {
    // Closing the main window ends the message loop; the program then shuts down in order and
    // exits with 0.
    Close(0);
  }
}

int MainFrame::RunOwnedWindow(ui::Window& child, const std::string& title) {
  return opener_.RunOwned(child, title);
}

}  // namespace main_frame
