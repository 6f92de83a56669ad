#pragma once
// SendDialog: the publish window. Two composing pages (page 1: a builder of standard sentences,
// common phrases and keyword menus; page 2: a soft keyboard, category menus and place-name insert
// buttons) share one publish procedure: local checks, optional registration for automatic
// re-publishing, the publish call, then the publish history and the account's preferences. The
// result arrives later from the service and is shown as a popup notice.
//
// Parts: send_dialog.cpp (notifications, messages, the spacing countdown, the result),
// send_dialog_fill.cpp (filling at start, the place combos), send_dialog_compose.cpp (builder,
// menus, keyboard, insert buttons, the text menu, the history and resend windows) and
// send_dialog_publish.cpp (the publish steps). The rules live in publish/core.
#include <memory>
#include <string>

#include "mainwindow/publish/core/contact_choice.h"
#include "mainwindow/publish/core/publish_store.h"
#include "places/city_list.h"
#include "sotp/session_client.h"
#include "ui/window.h"

namespace keywords {
class CKeywordList;
}
namespace service {
class ZavBaseClient;
}
namespace ui {
class Combo;
class Option;
class RichEdit;
}  // namespace ui

namespace publishui {

inline constexpr char kPublishWindowTitle[] = "发布";
// The timer of the spacing countdown, ticking every second.
inline constexpr int kSpacingTimer = 202;
inline constexpr int kSpacingTimerMs = 1000;

class SendDialog : public ui::Window, public sotp::ZavClientHandler {
 public:
  SendDialog(service::ZavBaseClient& client, CppSQLite3DB& db);
  ~SendDialog() override;

  std::string ClassName() const override { return "SendDialog"; }
  std::string LayoutFile() const override { return "sends_dialog.xml"; }
  void Notify(const ui::Notification& n) override;
  void HandleMessage(ui::Message& message) override;
  void FinalRelease() override;

  // --- sotp::ZavClientHandler (dispatch thread) ---
  void ResponseArrived(const sotp::CPPSotp2& message) override;

  // The text menu opened last by a right click on a text box (valid while it is open).
  ui::Menu* LastTextMenu() const { return text_menu_; }
  // The popup menu opened last by a menu button (valid while it is open).
  ui::Menu* LastPopupMenu() const { return popup_menu_; }

 private:
  // --- send_dialog_fill.cpp ---
  void OnWindowInit();
  void FillPlaces();
  void FillPreferences();
  void FillContacts(int32_t mask);
  void OnProvinceSelected(ui::Combo& province);
  void OnCitySelected(ui::Combo& city);
  void FillIntervalCount(int page);

  // --- send_dialog_compose.cpp ---
  void SwapBuilderParts(bool freight);
  void AddBuilderSentence();
  void OpenCommonPhrases(ui::Control& button);
  void OpenCategoryMenu(ui::Control& button);
  void OpenLocalKeywords(ui::Control& button, int page);
  void OnMenuItem(ui::Control& item);
  void InsertFromCombo(const char* combo);
  void OnSoftKey(const std::string& key);
  void OpenTextMenu(ui::RichEdit& edit, int64_t x, int64_t y);
  void OpenHistory(int page);
  void OpenResendManager();

  // --- send_dialog_publish.cpp ---
  void Publish(int page);
  publish::ContactOptions ContactOptionsOf(int page) const;

  // --- send_dialog.cpp ---
  void OnClick(ui::Control& sender);
  void OnSpacingTick();
  void ShowResult(int32_t code);

  ui::RichEdit* TextOf(int page) const;
  ui::Option* OptionOf(const std::string& name) const;
  bool IsTicked(const std::string& name) const;

  service::ZavBaseClient& client_;
  CppSQLite3DB& db_;
  publish::PublishStore store_;
  places::CCityList places_;
  std::unique_ptr<keywords::CKeywordList> keywords_;
  publish::ContactProfile contact_profile_;
  std::string account_;
  ui::WindowHandle self_;
  bool registered_ = false;
  ui::RichEdit* text_menu_edit_ = nullptr;  // the box the text menu was opened on
  ui::Menu* text_menu_ = nullptr;
  ui::Menu* popup_menu_ = nullptr;
};

// Runs the publish window modally over the owner, titled "发布".
int RunSendDialog(service::ZavBaseClient& client, CppSQLite3DB& db, ui::Window* owner);

}  // namespace publishui
