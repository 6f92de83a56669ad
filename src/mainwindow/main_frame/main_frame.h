#pragma once
// MainFrame: the window the user lives in after logging in. It is the service client's long-lived
// listener: responses and pushed notices arrive on the dispatch thread, become records, counts or
// texts, and are posted to the window as message 2024 with a code; the user-interface thread then
// changes the feed stores, labels and counters. Its buttons and menus open every other window.
//
// The window's parts live in files of their own: response handling (dispatch thread), window
// messages, the feed updates, initialisation, commands, menus, searches and the windows it opens.
// The rules live elsewhere: the feed routing and counters in feed::FeedRouter, which command opens
// which window in window_opener::WindowOpener.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "maintenance/restart_handshake.h"
#include "maintenance/update_worker.h"
#include "mainwindow/display_settings/core/setting_row.h"
#include "mainwindow/feed/feed_router.h"
#include "mainwindow/feed/post_queue.h"
#include "mainwindow/main_frame/alert_sound.h"
#include "mainwindow/notice_detail/detail_dialog.h"
#include "mainwindow/web_tabs/advert_panels.h"
#include "mainwindow/window_opener/window_opener.h"
#include "search/search_core/quick_search.h"
#include "search/search_core/search_request.h"
#include "service/login_session.h"
#include "sotp/session_client.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"

namespace service {
class ZavBaseClient;
}
namespace popups {
class PopupAdvertFetcher;
}
namespace city_tree {
struct CityTreeNode;
}
namespace ui {
class Container;
class TabLayout;
class Menu;
}  // namespace ui

namespace main_frame {

struct FeedControls;

inline constexpr char kMainFrameClass[] = "ZUDivUrerazeduv";
inline constexpr char kMainFrameTitle[] = "闻洛物流全国网";
inline constexpr int kMainFrameWidth = 800;
inline constexpr int kMainFrameHeight = 800;
// The fixed width of the account label and of the counter labels.
inline constexpr int kLabelWidth = 100;
// The account label without a session, and while the client reconnects after a lost connection.
inline constexpr char kLoggedOutText[] = "未登录";
inline constexpr char kReconnectingText[] = "连接已断开，正在重新连接…";

// What the window does beyond itself; each has a default for the real program.
struct MainFrameHooks {
  // The update worker whose result the update menu reads (may be null).
  maintenance::UpdateWorker* update_worker = nullptr;
  // Ends the program after "logged in elsewhere" and an offline order. Default: closes the main
  // window, which ends the message loop; the program exits with 0.
  std::function<void()> end_process;
  // Called once the native window is gone, with the close result. Default: quits the message loop.
  std::function<void(int result)> closed;
  // Shows the login window over the main window; -1 when it could not be created. Default: the
  // login window of the application shell.
  std::function<int(ui::Window& owner)> run_login_window;
  // Starts the popup-advert fetch for the account. Default: popups::PopupAdvertFetcher.
  std::function<void(ui::WindowHandle window, const std::string& account)> start_popup_adverts;
  // Opens an address in the desktop's browser. Default: Qt's desktop services.
  std::function<void(const std::string& url)> open_url;
  // The 32-bit millisecond tick counter of the quick-search pacing. Default: the session's clock.
  std::function<uint32_t()> ticks;
  // What the notice detail windows do beyond themselves (the desk-phone assistant's objects and
  // folders, the installer's address). Default: the real ones.
  notice_detail::DetailDialogHooks detail_window;
  // Makes the browser of a web advert panel. Default: the web engine's advert browser, whose
  // clicked links open as open_url does.
  web_tabs::AdvertBrowserFactory make_advert_browser;
};

class MainFrame : public ui::Window,
                  public sotp::ZavClientHandler,
                  public maintenance::UpdateListener,
                  public maintenance::RestartHost {
 public:
  // db: the configuration store of the session, handed on to every window this one opens.
  MainFrame(service::ZavBaseClient& client, CppSQLite3DB& db, MainFrameHooks hooks = {});
  ~MainFrame() override;

  // Creates the native window: top level, 800 x 800, the program's icon. False on a layout error.
  bool CreateMainWindow();

  // --- ui::Window ---
  std::string ClassName() const override { return kMainFrameClass; }
  std::string LayoutFile() const override { return "main_frame.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override;
  void InitWindow() override;
  void Notify(const ui::Notification& n) override;
  void HandleMessage(ui::Message& message) override;
  bool KeyPressed(const ui::KeyEvent& key) override;
  // Shows the maximise or the restore button for the state, whoever changed it.
  void MaximizedChanged(bool maximized) override;
  void FinalRelease() override;

  // --- sotp::ZavClientHandler (dispatch thread) ---
  void ResponseArrived(const sotp::CPPSotp2& message) override;
  void CallTimedOut(int32_t call_id, int32_t sign, bool resent) override;

  // --- maintenance::UpdateListener (update thread) ---
  void ForcedUpdate() override;
  void PackageUpdateFound() override;
  void UpdateRefused(const std::string& text) override;

  // --- maintenance::RestartHost ---
  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void StopSessionAndClose() override;

  // State the tests and the screenshot runner read.
  int32_t CityCount() const { return feed_router_.Count(feed::FeedKind::kCity); }
  int32_t SearchCount() const { return feed_router_.Count(feed::FeedKind::kSearch); }
  bool SearchSoundOn() const { return search_sound_.load() == 1; }
  bool AutomaticLoginOn() const { return automatic_login_.load() == 1; }
  AlertSound& Sound() { return sound_; }
  // Posts of the dispatch thread not yet handled by the window.
  std::size_t WaitingPosts() const;
  const display_settings::ListDisplay& AppliedPreferences() const { return preferences_; }
  // The popup menu a button opened last (valid while it is open).
  ui::Menu* LastOpenedMenu() const { return last_menu_; }
  // Where each window the main window opens is registered.
  window_opener::WindowOpener& Opener() { return opener_; }

 private:
  // --- response handling (dispatch thread), main_frame_responses.cpp ---
  void OnSessionEvent(const service::SessionEvent& event);
  // Queues the post for the window (bounded, see feed/post_queue.h) and wakes the window once.
  bool Post(int64_t code, int64_t arg = 0, std::unique_ptr<ui::Payload> payload = nullptr);
  // User-interface thread: handles the waiting posts in order, a turn's worth at a time.
  void TakeWaitingPosts();
  void StartPopupAdvertsOnce();

  // --- window messages (user-interface thread), main_frame_window_messages.cpp ---
  void OnCode(int64_t code, ui::Message& message);
  void ReloadDisplayPreferences();
  void ReloadHighlightKeywords();
  void OnLoginResult(ui::Message& message);
  void ReopenLoginWindow();
  void ShowPopupAdverts(const std::string& document);
  void EndProcess();

  // --- feed updates (user-interface thread), main_frame_feed.cpp ---
  void OnFeedUpdate(const feed::FeedUpdate& update, ui::Message& message);
  // Live notices dropped on the way to the window: counted, and the list's older rows go.
  void OnGoneNotices(feed::FeedKind feed, int64_t count);
  void ShowCounter(feed::FeedKind feed);
  void ShowWatchedCity();

  // --- initialisation, main_frame_init.cpp ---
  void OnWindowInit();
  // What the window shows per account (telephone mode, the saved switches), read again whenever
  // another account logs in through the same window.
  void ApplyAccount();
  void ReadSavedAccount(const std::string& account);

  // --- commands, main_frame_commands.cpp ---
  void OnClick(ui::Control& sender);
  void SystemCommand(const std::string& button);
  void ToggleLeftPanel();
  void ToggleWebAdverts();
  // Gives each advert panel that is shown its browser, once.
  void FillShownAdvertPanels();
  // Opens an address in the desktop's browser (open_url when set).
  void OpenOutside(const std::string& address);
  void ToggleAutomaticScrolling(const FeedControls& feed);
  void ToggleTelephone();
  void CloseSearchPanel();
  void ToggleSearchPanelSize();
  void ShowMyNotices();
  void StopAndClose();
  int RunOwnedWindow(ui::Window& child, const std::string& title);

  // --- menus, main_frame_menus.cpp ---
  void OnMenu(ui::Control& item);
  ui::Menu* OpenMenuAt(const std::string& file, const char* button);
  void OpenNumberedMenu(const std::string& button);
  void CompleteMenu7(ui::Menu& menu);
  void OpenCustomSearchMenu();
  void FillHistoryItems(ui::Menu& menu);
  void OpenTabHistoryMenu();
  void OnTabHistoryItem(ui::Control& item);
  void OpenAccountMenu();
  void OpenMainMenu();
  void OpenMessageManagementMenu();
  void ToggleSearchSound();
  void CancelAutomaticLogin(bool also_window);
  void Logout();

  // --- the windows it opens, main_frame_windows.cpp ---
  void RegisterWindows();
  void OpenWebLink(const std::string& link);
  // Opens the web tab of the title on the address, or selects the open tab of that title.
  void OpenWebTab(const std::string& title, const std::string& address);

  // --- searches, main_frame_search.cpp ---
  void RunQuickSearch();
  void RunOutcome(const search_core::SearchOutcome& outcome);
  void ShowSearchPanel(const std::string& title);
  void ShowSearchSummary(const std::string& title);
  void OnKeywordComboSelect(int index);
  void RestoreLastSearch();
  search_core::SearchScope Scope() const;

  // --- the city tree, main_frame_city_tree.cpp ---
  void OnCityTreeClick(ui::Control* sender);

  service::ZavBaseClient& client_;
  CppSQLite3DB& db_;
  MainFrameHooks hooks_;
  bool registered_ = false;
  bool released_ = false;
  service::SessionSubscription session_events_;  // events of the client's login session

  mutable std::mutex mutex_;  // guards the fields below, shared with the dispatch thread
  ui::WindowHandle self_;
  std::unique_ptr<popups::PopupAdvertFetcher> advert_fetcher_;
  feed::BoundedPostQueue<ui::Message> waiting_posts_;
  bool take_posts_asked_ = false;  // a kTakeWaitingPosts is on its way to the window

  std::atomic<int> automatic_login_{0};
  std::atomic<int> search_sound_{0};
  std::atomic<bool> advert_started_{false};
  feed::FeedRouter feed_router_;  // its counters are atomic: written on the dispatch thread too

  // User-interface thread only.
  window_opener::WindowOpener opener_;
  search_core::QuickSearch quick_search_;
  display_settings::ListDisplay preferences_;
  std::string applied_account_;  // the account ApplyAccount last read for
  AlertSound sound_;
  ui::Container* tab_bar_ = nullptr;
  ui::TabLayout* pages_ = nullptr;
  city_tree::CityTreeNode* expanded_province_ = nullptr;
  ui::Menu* last_menu_ = nullptr;
  bool was_maximised_ = false;
};

}  // namespace main_frame
