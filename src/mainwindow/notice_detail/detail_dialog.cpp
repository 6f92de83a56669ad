/*
 * Runs the notice detail window. It fills its labels from a DetailNotice and the stored detail
 * display settings, and fetches the telephone when the notice has none. It lets the reader delete
 * their own notice, open the publisher's profile, or dial the numbers found in the telephone text
 * through a desk-phone assistant, downloading and installing that assistant when it is missing.
 * Client replies arrive on the dispatch thread and the installer runs on its own thread; both only
 * post window messages, which HandleMessage applies on the user-interface thread. downloading_ and
 * start_ticks_left_ gate dialling and closing.
 */
#include "mainwindow/notice_detail/detail_dialog.h"

#include "deployment/settings.h"
#include "maintenance/progress_callback.h"
#include "mainwindow/user_info/user_info_dialog.h"
#include "messages/window_messages.h"
#include "phone_assistant/dialler.h"
#include "phone_assistant/installer.h"
#include "phone_assistant/number_finder.h"
#include "phone_assistant/program_locator.h"
#include "places/city_list.h"
#include "platform/folders.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "sotp/wire_names.h"
#include "text/markup_escape.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace notice_detail {
namespace {

// The timer id on the CallTelbtn button and its period. Notify routes only this id from that
// button to OnAssistantTimer.
constexpr int kAssistantTimer = 1;
constexpr int kAssistantPollMs = 500;
// The fixed width given to the downstate label each time a progress line is shown.
constexpr int kProgressWidth = 200;

constexpr char kDeletedText[] = "信息删除成功！";
constexpr char kBusyDownloadingText[] = "正在下载请稍后。。。";
constexpr char kNotInstalledQuestion[] = "话匣助手未安装,是否立即下载？";
constexpr char kAssistantTimeoutText[] = "话匣助手启动超时，请稍后再试。";
constexpr char kDialFailedText[] = "话匣助手没有响应，拨号失败。";
constexpr char kChooseModelText[] = "请正确选择您的电话型号";
constexpr char kUnsupportedSystemText[] = "物流话匣助手目前不支持您的操作系统版本！";
constexpr char kNoInstallerKeyText[] =
    "本客户端没有配置验证安装程序的公钥，无法确认下载的安装程序可信，因此不下载。";
constexpr char kInstallingText[] = "下载完成，正在安装，请稍后...";
constexpr char kInstalledText[] = "完成安装，欢迎使用物流话匣助手！";
constexpr char kSignatureRefusedText[] = "安装程序的签名未通过验证，已停止安装。";
constexpr char kInstallFailedText[] = "安装程序运行失败，请稍后重试。";
constexpr char kCloseRefusedText[] = "当前正在下载文件，无法关闭";

// Progress lines of the installer download, posted to the window.
class DownloadProgress : public maintenance::CCallback {
 public:
  explicit DownloadProgress(ui::WindowHandle window) : window_(std::move(window)) {}

 protected:
  // Only the progress text is used; the other two arguments are ignored. Posting keeps the label
  // change on the user-interface thread.
  void ReportProgress(const std::string&, const std::string& progress_text, int) override {
    window_.Post(messages::kWindowMessage, messages::kDownloadProgress, 0, ui::MakePayload(progress_text));
  }

 private:
  ui::WindowHandle window_;
};

// Builds the address from the chosen model, this machine's name and word size, and the
// deployment's web host and port. It returns empty when no installer file name exists, which
// StartDownload reports as an unsupported system.
std::string DefaultInstallerUrl(const std::string& model) {
  const std::optional<std::string> name =
      phone_assistant::InstallerFileName(model, phone_assistant::MachineName(), phone_assistant::kWordBits);
  if (!name) return {};
  const deployment::Settings& settings = deployment::Current();
  return phone_assistant::InstallerUrl(settings.web_host, settings.web_port, *name);
}

}  // namespace

// The display text is the row's composed markup once it has been painted, and otherwise the
// escaped message. Either way, DetailMarkup receives text that is already markup.
DetailNotice NoticeOfRow(const feed::CMessageElementUI& row) {
  return DetailNotice{
      row.ID,       row.UserID,
      row.GlobalID, row.FromCity,
      row.Message,  row.DisplayText().empty() ? text::EscapeMarkup(row.Message) : row.DisplayText(),
      row.Phone,    row.State,
      row.SendTime};
}

// Empty hooks fall back to the data folder, the assistant settings file, DefaultInstallerUrl and
// the deployment's update key. self_ keeps the window handle for posts from other threads.
DetailDialog::DetailDialog(service::ZavBaseClient& client, CppSQLite3DB& db, DetailNotice notice,
                           DetailDialogHooks hooks)
    : client_(client), db_(db), notice_(std::move(notice)), hooks_(std::move(hooks)), self_(Handle()) {
  if (hooks_.data_folder.empty()) hooks_.data_folder = platform::DataFolder();
  if (hooks_.assistant_settings.empty()) hooks_.assistant_settings = phone_assistant::AssistantSettingsFile();
  if (!hooks_.installer_url) hooks_.installer_url = DefaultInstallerUrl;
  if (hooks_.installer_public_key.empty())
    hooks_.installer_public_key = deployment::Current().update_public_key;
  // Registration comes last, after the hooks and notice are in place; its result lets Unregister
  // undo it exactly once.
  registered_ = client_.RegisterHandler(this);
}

// Unregisters first, so no further replies are posted. It then asks a running download to abort
// and waits for the thread, which uses progress_ and this.
DetailDialog::~DetailDialog() {
  Unregister();
  if (progress_) progress_->abort_requested = true;
  if (download_.joinable()) download_.join();
}

void DetailDialog::Unregister() {
  // The exchange makes the second call, from FinalRelease or the destructor, do nothing.
  if (registered_.exchange(false)) client_.UnregisterHandler(this);
}

void DetailDialog::FinalRelease() {
  Unregister();
}

// --- dispatch thread ---

void DetailDialog::ResponseArrived(const sotp::CPPSotp2& message) {
  if (message.IsOpenItem() || !message.IsCallItem()) return;
  // A refused fetch or deletion leaves the window as it is.
  if (message.ResultCode() != sotp::kResultOk) return;
  // No control is touched on this thread. The fetched telephone or the deletion is posted and
  // applied by HandleMessage.
  if (message.SignOf() == sotp::kSignInfoPhone) {
    self_.Post(messages::kWindowMessage, messages::kTelephoneArrived, 0,
               ui::MakePayload(message.ReadText(sotp::wire::kPhone)));
  } else if (message.SignOf() == sotp::kSignDeleteMine) {
    self_.Post(messages::kWindowMessage, messages::kNoticeDeleted);
  }
}

// --- user-interface thread ---

void DetailDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click" && n.sender) {
    OnClick(*n.sender);
  } else if (n.type == "menu" && n.sender) {
    OnMenu(*n.sender);
  } else if (n.type == "timer" && n.sender && n.sender->Name() == "CallTelbtn" &&
             n.wparam == kAssistantTimer) {
    OnAssistantTimer();
  }
}

void DetailDialog::OnInit() {
  // Read before any label is filled; ShowTelephone later uses the same fonts and colours.
  display_ = display_settings::ReadDetailDisplay(db_);
  if (auto* text = FindControl("detail_msg"))
    text->SetText(DetailMarkup(display_.message_font, display_.message_size, display_.message_color,
                               notice_.display_text));
  if (auto* tel = FindControl("detail_tel"))
    tel->SetText(DetailMarkup(display_.telephone_font, display_.telephone_size, display_.telephone_color,
                              text::EscapeMarkup(notice_.phone)));
  if (auto* from = FindControl("txtFromCity"))
    from->SetText(places::CCityList().GetProvince(notice_.from_city) + notice_.from_city);
  if (auto* state = FindControl("txtstate")) state->SetText(notice_.state);
  if (auto* time = FindControl("txtSendTime")) time->SetText(notice_.send_time);
  // Enabled only when the signed-in reader published the notice, it has a global id, and its state
  // is not deleted.
  if (auto* del = FindControl("DelMsgbtn"))
    del->SetEnabled(
        CanDeleteNotice(client_.Profile().user_id, notice_.user_id, notice_.global_id, notice_.state));
  // A notice that already has a telephone is not fetched again; the reply comes back through
  // ResponseArrived.
  if (notice_.phone.empty()) client_.GetInfoPhone(notice_.id);
  client_.ExtractMsg(notice_.global_id, notice_.message);
}

void DetailDialog::OnClick(ui::Control& sender) {
  const std::string& name = sender.Name();
  if (name == "closebtn") {
    TryClose();
  } else if (name == "DelMsgbtn") {
    client_.DeleteMyMsg(notice_.global_id);
    // Disabled at once so a second click sends no second request. A refused reply is dropped, so
    // the button stays disabled.
    sender.SetEnabled(false);
  } else if (name == "userbtn") {
    // When set, the hook replaces the built-in user-info dialog.
    if (hooks_.open_profile) {
      hooks_.open_profile(notice_.user_id);
    } else {
      user_info::ShowUserInfo(client_, notice_.user_id, this);
    }
  } else if (name == "CallTelbtn") {
    Dial();
  } else if (name == "downloadbtn") {
    StartDownload();
  } else if (name == "closedlpanel") {
    if (auto* panel = FindControl("downloadpanel")) panel->SetVisible(false);
  }
}

// Refused while the installer thread runs. A finished thread is joined before the window closes.
void DetailDialog::TryClose() {
  if (downloading_) {
    ui::MessageBox(this, kCloseRefusedText);
    return;
  }
  if (download_.joinable()) download_.join();
  Close(1);
}

bool DetailDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    TryClose();
    return true;
  }
  // Escape returns true without closing, so only Return and closebtn close the window.
  return key.key == ui::KeyEvent::Key::kEscape;  // swallowed
}

void DetailDialog::HandleMessage(ui::Message& message) {
  if (message.id != messages::kWindowMessage) return;
  switch (message.code) {
    case messages::kTelephoneArrived:
      // A payload that is not a string is ignored.
      if (const auto* phone = message.ValueAs<std::string>()) ShowTelephone(*phone);
      return;
    case messages::kNoticeDeleted:
      OnDeleted();
      return;
    case messages::kDownloadProgress:
      if (const auto* text = message.ValueAs<std::string>()) {
        if (auto* state = FindControl("downstate")) {
          state->SetText(*text);
          state->SetFixedWidth(kProgressWidth);
        }
      }
      return;
    case messages::kDownloadFinished:
      OnDownloadFinished(message);
      return;
    default:
      return;
  }
}

// Keeps the fetched number so that Dial searches it, and fixes the label at
// kFetchedTelephoneHeight.
void DetailDialog::ShowTelephone(const std::string& telephone) {
  notice_.phone = telephone;
  if (auto* tel = FindControl("detail_tel")) {
    tel->SetText(DetailMarkup(display_.telephone_font, display_.telephone_size, display_.telephone_color,
                              text::EscapeMarkup(telephone)));
    tel->SetFixedHeight(kFetchedTelephoneHeight);
  }
}

void DetailDialog::OnDeleted() {
  // Mirrors MarkNoticeDeleted on the window's own copy. The notice_deleted hook, when set, runs
  // before the confirmation box.
  notice_.state = kDeletedState;
  notice_.message = kDeletedMessage;
  notice_.phone.clear();
  if (hooks_.notice_deleted) hooks_.notice_deleted();
  ui::MessageBox(this, kDeletedText);
}

// --- the desk-phone assistant ---

void DetailDialog::Dial() {
  if (downloading_) {
    ui::MessageBox(this, kBusyDownloadingText);
    return;
  }
  if (start_ticks_left_ > 0) return;  // a started assistant is still awaited
  // The numbers are searched in the current telephone text on every click; when none is found,
  // nothing happens.
  numbers_ = phone_assistant::FindTelephoneNumbers(notice_.phone);
  if (numbers_.empty()) return;
  if (phone_assistant::IsAssistantRunning(hooks_.assistant)) {
    ShowNumberMenu();
    return;
  }
  const auto located = phone_assistant::LocateAssistant(hooks_.data_folder, hooks_.assistant_settings);
  // With no located assistant, or a true result from StartAssistant, the user is asked to install;
  // answering yes shows the download panel.
  if (!located || phone_assistant::StartAssistant(*located)) {
    if (ui::AskYesNo(this, kNotInstalledQuestion)) {
      if (auto* panel = FindControl("downloadpanel")) panel->SetVisible(true);
    }
    return;
  }
  // The started assistant is tested every half second, up to the limit, without blocking the window.
  start_ticks_left_ =
      std::max<int>(1, static_cast<int>(hooks_.assistant_start_limit.count() / kAssistantPollMs));
  // start_ticks_left_ counts the polls that remain. A 10 s limit gives 10000 / 500 = 20 polls, and
  // a limit under 500 ms still gives one.
  if (auto* button = FindControl("CallTelbtn")) button->SetTimer(kAssistantTimer, kAssistantPollMs);
}

// Each poll either finds the assistant running, stops the timer and opens the number menu, or
// counts down. When the count reaches zero, the timer stops and the timeout message shows.
void DetailDialog::OnAssistantTimer() {
  auto* button = FindControl("CallTelbtn");
  if (phone_assistant::IsAssistantRunning(hooks_.assistant)) {
    start_ticks_left_ = 0;
    if (button) button->KillTimer(kAssistantTimer);
    ShowNumberMenu();
    return;
  }
  if (--start_ticks_left_ > 0) return;
  if (button) button->KillTimer(kAssistantTimer);
  ui::MessageBox(this, kAssistantTimeoutText);
}

void DetailDialog::ShowNumberMenu() {
  // Each found number becomes an item named menu_tel_item, which OnMenu dials; number_menu_ holds
  // the menu, or null.
  ui::Menu* menu = OpenMenu("menu_temp.xml", FindControl("CallTelbtn"));
  number_menu_ = menu;
  if (menu == nullptr) return;
  for (const std::string& number : numbers_) menu->AddItem(number, "menu_tel_item");
}

void DetailDialog::OnMenu(ui::Control& item) {
  if (item.Name() != "menu_tel_item") return;
  // The item's text is the number itself. A true result from Dial shows the failure message.
  if (phone_assistant::Dial(hooks_.assistant, item.Text())) ui::MessageBox(this, kDialFailedText);
}

void DetailDialog::StartDownload() {
  auto* button = FindControl("downloadbtn");
  // Disabled first, then re-enabled by each check that refuses: no model chosen, no installer
  // address, or no public key to verify the download.
  if (button) button->SetEnabled(false);
  const auto* model = FindControl("teltype");
  const std::string chosen = model ? model->Text() : std::string();
  if (chosen.empty()) {
    ui::MessageBox(this, kChooseModelText);
    if (button) button->SetEnabled(true);
    return;
  }
  const std::string url = hooks_.installer_url(chosen);
  if (url.empty()) {
    ui::MessageBox(this, kUnsupportedSystemText);
    if (button) button->SetEnabled(true);
    return;
  }
  if (hooks_.installer_public_key.empty()) {
    // Nothing could verify the download: it is not made at all.
    ui::MessageBox(this, kNoInstallerKeyText);
    if (button) button->SetEnabled(true);
    return;
  }
  // Set before the thread starts, so that a close right after the click is refused.
  downloading_ = true;
  // An earlier thread is joined before progress_ is replaced, because that thread uses the old
  // progress_ pointer.
  if (download_.joinable()) download_.join();
  progress_ = std::make_unique<DownloadProgress>(self_);
  // The request carries the address, data folder, public key and progress callback, plus a
  // callback that posts the installing line.
  phone_assistant::InstallRequest request{url, hooks_.data_folder, hooks_.installer_public_key,
                                          progress_.get(), [self = self_] {
                                            self.Post(messages::kWindowMessage, messages::kDownloadProgress,
                                                      0, ui::MakePayload(std::string(kInstallingText)));
                                          }};
  // The thread reports only by posting kDownloadFinished with the InstallResult as payload.
  download_ = std::jthread([request = std::move(request), self = self_, this] {
    const phone_assistant::InstallResult result = phone_assistant::InstallAssistant(request);
    // The flag is cleared here too, so that a window whose posts no longer arrive can still close.
    downloading_ = false;
    self.Post(messages::kWindowMessage, messages::kDownloadFinished, 0, ui::MakePayload(result));
  });
}

void DetailDialog::OnDownloadFinished(ui::Message& message) {
  // Cleared again on the user-interface thread, even when the payload is not a result.
  downloading_ = false;
  const auto* result = message.ValueAs<phone_assistant::InstallResult>();
  if (result == nullptr) return;
  using Step = phone_assistant::InstallResult::Step;
  auto* button = FindControl("downloadbtn");
  auto* state = FindControl("downstate");
  switch (result->step) {
    // Returns early: the label keeps the installed text and the download button stays disabled.
    case Step::kInstalled:
      if (state) state->SetText(kInstalledText);
      return;
    case Step::kDownloadFailed:
      ui::MessageBox(this, phone_assistant::DownloadFailureText(result->error));
      break;
    case Step::kSignatureRefused:
      ui::MessageBox(this, kSignatureRefusedText);
      break;
    case Step::kRunFailed:
      // A run failure with an error code is described like a download failure; without a code, the
      // generic text shows.
      ui::MessageBox(this, result->error != 0 ? phone_assistant::DownloadFailureText(result->error)
                                              : std::string(kInstallFailedText));
      break;
  }
  // Every failure clears the progress label and re-enables the button for another try.
  if (state) state->SetText("");
  if (button) button->SetEnabled(true);
}

}  // namespace notice_detail
