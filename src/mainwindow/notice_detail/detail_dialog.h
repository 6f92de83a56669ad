#pragma once
// DetailDialog: one notice in full, opened from a double-clicked row of the main window's lists.
// It shows the text and the telephone in the detail fonts and colours of the display settings,
// fetches the telephone when the notice came without one, lets the publisher delete their own
// notice (the list's row shows the deletion too), opens the publisher's profile, and hands a
// number to the desk-phone assistant, downloading and installing that program when asked.
//
// Responses arrive on the dispatch thread and are posted to the window; the download runs on a
// thread of its own and posts its progress. Controls change only on the window's thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/display_settings/core/setting_row.h"
#include "mainwindow/feed/message_element.h"
#include "mainwindow/notice_detail/core/detail_rules.h"
#include "phone_assistant/assistant_interface.h"
#include "sotp/session_client.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"

namespace service {
class ZavBaseClient;
}
namespace maintenance {
class CCallback;
}

namespace notice_detail {

inline constexpr char kDetailTitle[] = "详细信息";

// The notice as the window shows it, copied from the list's row when the window opens.
struct DetailNotice {
  int32_t id = 0;
  int32_t user_id = 0;
  int32_t global_id = 0;
  std::string from_city;
  std::string message;
  std::string display_text;  // the row's text with its highlighted keywords
  std::string phone;
  std::string state;
  std::string send_time;
};
DetailNotice NoticeOfRow(const feed::CMessageElementUI& row);

// What the window does beyond itself; each has a default for the real program.
struct DetailDialogHooks {
  // Applies a deletion to the record the list shares with the window. Default: nothing.
  std::function<void()> notice_deleted;
  // Opens the publisher's profile. Default: the user information window, modal over this one.
  std::function<void(int32_t user_id)> open_profile;
  // The assistant's objects, its settings file (default under $XDG_CONFIG_HOME) and the client's
  // data folder (default the real one).
  phone_assistant::AssistantChannel assistant;
  std::filesystem::path assistant_settings;
  std::filesystem::path data_folder;
  // How long a started assistant may take to open its shared memory.
  std::chrono::milliseconds assistant_start_limit{10000};
  // The installer's address for a model; empty for a platform without an installer. Default: the
  // deployment's web host.
  std::function<std::string(const std::string& model)> installer_url;
  // Verifies installers. Default: the deployment's update public key.
  std::string installer_public_key;
};

class DetailDialog : public ui::Window, public sotp::ZavClientHandler {
 public:
  // db: the store whose display settings the window shows the notice with.
  DetailDialog(service::ZavBaseClient& client, CppSQLite3DB& db, DetailNotice notice,
               DetailDialogHooks hooks = {});
  ~DetailDialog() override;

  // --- ui::Window ---
  std::string ClassName() const override { return "DetailDialog"; }
  std::string LayoutFile() const override { return "detail_dialog.xml"; }
  void Notify(const ui::Notification& n) override;
  void HandleMessage(ui::Message& message) override;
  bool KeyPressed(const ui::KeyEvent& key) override;
  void FinalRelease() override;

  // --- sotp::ZavClientHandler (dispatch thread) ---
  void ResponseArrived(const sotp::CPPSotp2& message) override;

  // State the tests read.
  const DetailNotice& Notice() const { return notice_; }
  const display_settings::DetailDisplay& Display() const { return display_; }
  const std::vector<std::string>& Numbers() const { return numbers_; }
  bool Downloading() const { return downloading_.load(); }
  bool WaitingForAssistant() const { return start_ticks_left_ > 0; }
  // The menu of numbers opened last (valid while it is open).
  ui::Menu* NumberMenu() const { return number_menu_; }

 private:
  void OnInit();
  void OnClick(ui::Control& sender);
  void OnMenu(ui::Control& item);
  void TryClose();
  void ShowTelephone(const std::string& telephone);
  void OnDeleted();
  void Dial();
  void OnAssistantTimer();
  void ShowNumberMenu();
  void StartDownload();
  void OnDownloadFinished(ui::Message& message);
  void Unregister();

  service::ZavBaseClient& client_;
  CppSQLite3DB& db_;
  DetailNotice notice_;
  DetailDialogHooks hooks_;
  const ui::WindowHandle self_;
  std::atomic<bool> registered_{false};
  std::atomic<bool> downloading_{false};

  // User-interface thread only.
  display_settings::DetailDisplay display_;
  std::vector<std::string> numbers_;
  ui::Menu* number_menu_ = nullptr;
  int start_ticks_left_ = 0;  // timer ticks left while a started assistant is awaited
  std::unique_ptr<maintenance::CCallback> progress_;
  std::jthread download_;
};

}  // namespace notice_detail
