// Composing in the publish window: the builder, the phrase and keyword menus, the soft keyboard,
// the insert buttons, the text boxes' menu, and the history and resend windows.
#include "keywords/featured_keywords.h"
#include "keywords/keyword_list.h"
#include "mainwindow/publish/core/builder_sentence.h"
#include "mainwindow/publish/send_dialog.h"
#include "mainwindow/publish_history/publish_history_dialog.h"
#include "mainwindow/resend_manager/resend_manager_dialog.h"
#include "service/zav_base_client.h"
#include "sotp/vocabulary.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace publishui {
namespace {

constexpr char kPopupMenuFile[] = "menu_temp.xml";
constexpr char kTextMenuFile[] = "RichEditMenu.xml";
constexpr char kCommonPhrases[] = "常用短语";
constexpr char kSpaceKey[] = "空格";
constexpr char kBackspaceKey[] = "<-退格";

// A missing control reads as empty text, so the builder treats it as a blank field.
std::string TextOfControl(const ui::Window& window, const char* name) {
  const ui::Control* control = window.FindControl(name);
  return control ? control->Text() : std::string();
}

// The category a page-2 category button names: its text without "【" and "】".
std::string CategoryOfButton(const std::string& text) {
  std::string category = text;
  // Example: "【钢材】" becomes "钢材". The inner loop repeats until find fails, so every occurrence of
  // each bracket is removed.
  for (const char* bracket : {"【", "】"}) {
    for (size_t at; (at = category.find(bracket)) != std::string::npos;)
      category.erase(at, std::string(bracket).size());
  }
  return category;
}

}  // namespace

void SendDialog::SwapBuilderParts(bool freight) {
  auto* builder = Find<ui::Container>("quickcreate");
  ui::Control* goods = FindControl("goodslayout");
  ui::Control* vehicle = FindControl("carlayout");
  if (!builder || !goods || !vehicle) return;
  const int goods_at = builder->IndexOf(goods);
  const int vehicle_at = builder->IndexOf(vehicle);
  // If either layout is not an item of the builder, nothing is swapped or relabelled.
  if (goods_at < 0 || vehicle_at < 0) return;
  // What is on offer comes first: the goods of a freight notice, the vehicle of a vehicle notice.
  const bool goods_first = goods_at < vehicle_at;
  // The swap happens only when the order disagrees with the kind, so repeated calls for the same
  // kind change nothing. Example: goods at 0 and vehicle at 1 for a vehicle notice swap, putting
  // the vehicle first.
  if (goods_first != freight) builder->SwapItems(goods_at, vehicle_at);
  const char* have = "{f 微软雅黑 13}有{/f}";
  const char* request = "{f 微软雅黑 13}求{/f}";
  // For a vehicle notice the labels trade texts: txthave reads 求 and txtrequest reads 有.
  if (ui::Control* text = FindControl("txthave")) text->SetText(freight ? have : request);
  if (ui::Control* text = FindControl("txtrequest")) text->SetText(freight ? request : have);
}

void SendDialog::AddBuilderSentence() {
  publish::BuilderFields f;
  // The kind comes from page 1's goodstype1 option. When it is unticked, the sentence is worded as
  // a vehicle notice.
  f.freight = IsTicked("goodstype1");
  f.from_city = TextOfControl(*this, "from_city1");
  f.from_district = TextOfControl(*this, "from_town1");
  f.to_city = TextOfControl(*this, "to_city1");
  f.to_district = TextOfControl(*this, "to_town1");
  f.goods = TextOfControl(*this, "have_goods");
  f.goods_quantity = TextOfControl(*this, "goodsnum");
  f.goods_unit = TextOfControl(*this, "haveunit");
  f.vehicle_count = TextOfControl(*this, "carsedt");
  f.vehicle_length = TextOfControl(*this, "carlongedt");
  f.vehicle_type = TextOfControl(*this, "cartypecmb");
  f.price = TextOfControl(*this, "costedt");
  f.price_unit = TextOfControl(*this, "costunit");
  f.price_wording = TextOfControl(*this, "costdescribe");
  // The sentence is added after any existing text of page 1, joined by ";".
  if (auto* edit = TextOf(1))
    edit->SetText(publish::AppendSentence(edit->Text(), publish::BuilderSentence(f)));
}

void SendDialog::OpenCommonPhrases(ui::Control& button) {
  // popup_menu_ keeps the last menu opened so LastPopupMenu can return it. A failed open leaves it
  // null and adds nothing.
  popup_menu_ = OpenMenu(kPopupMenuFile, &button);
  if (!popup_menu_) return;
  // Items are named menu_send1_keyword, so OnMenuItem inserts the chosen phrase into page 1.
  for (const std::string& phrase : keywords_->FirstTableItems(kCommonPhrases))
    popup_menu_->AddItem(phrase, "menu_send1_keyword");
}

void SendDialog::OpenCategoryMenu(ui::Control& button) {
  popup_menu_ = OpenMenu(kPopupMenuFile, &button);
  if (!popup_menu_) return;
  // The button text without brackets names the category, which is looked up in the keyword list's
  // first table.
  for (const std::string& keyword : keywords_->FirstTableItems(CategoryOfButton(button.Text()))) {
    // A keyword that is itself a category of the second table opens its words.
    const std::vector<std::string> words = keywords_->SecondTableItems(keyword);
    // A keyword without second-table words is a plain item; otherwise it becomes a submenu of its
    // words. All items share one name, so any of them inserts into page 2.
    if (words.empty()) {
      popup_menu_->AddItem(keyword, "menu_send2_keyword");
      continue;
    }
    ui::MenuItem* item = popup_menu_->AddSubmenu(keyword, "menu_send2_keyword");
    for (const std::string& word : words) item->Submenu()->AddItem(word, "menu_send2_keyword");
  }
}

void SendDialog::OpenLocalKeywords(ui::Control& button, int page) {
  popup_menu_ = OpenMenu(kPopupMenuFile, &button);
  if (!popup_menu_) return;
  // The item name carries the page, so OnMenuItem inserts into the box of the page whose button
  // opened the menu.
  const std::string item_name = page == 1 ? "menu_localkw1_item" : "menu_localkw2_item";
  // Featured keywords from the database come first, then the items of the profile's local keyword
  // list.
  for (const std::string& keyword : keywords::FeaturedKeywordTexts(db_))
    popup_menu_->AddItem(keyword, item_name);
  for (const std::string& keyword : keywords::ItemsOfEntry(client_.Profile().local_keyword_list))
    popup_menu_->AddItem(keyword, item_name);
}

void SendDialog::OnMenuItem(ui::Control& item) {
  const std::string& name = item.Name();
  // Keyword items insert at the caret of their page's box.
  if (name == "menu_send1_keyword" || name == "menu_localkw1_item") {
    if (auto* edit = TextOf(1)) edit->InsertText(item.Text());
  } else if (name == "menu_send2_keyword" || name == "menu_localkw2_item") {
    if (auto* edit = TextOf(2)) edit->InsertText(item.Text());
  } else if (text_menu_edit_) {
    if (name == "Menu_Cut") text_menu_edit_->Cut();
    if (name == "Menu_Copy") text_menu_edit_->Copy();
    if (name == "Menu_Paste") text_menu_edit_->Paste();
    if (name == "Menu_SelAll") text_menu_edit_->SelectAll();
  }
}

void SendDialog::InsertFromCombo(const char* combo) {
  // A missing combo inserts an empty string.
  if (auto* edit = TextOf(2)) edit->InsertText(TextOfControl(*this, combo));
}

void SendDialog::OnSoftKey(const std::string& key) {
  auto* edit = TextOf(2);
  if (!edit) return;
  // Space and backspace are matched by their captions; any other key inserts its caption as typed.
  if (key == kSpaceKey) {
    edit->InsertText(" ");
  } else if (key == kBackspaceKey) {
    edit->DeleteBeforeCaret();
  } else {
    edit->InsertText(key);
  }
  // Focus goes back to the box so typing continues after a soft-key click.
  edit->SetFocus();
}

void SendDialog::OpenTextMenu(ui::RichEdit& edit, int64_t x, int64_t y) {
  // Remembered so the text menu's commands act on the box that was right-clicked.
  text_menu_edit_ = &edit;
  // x and y are the notification's wparam and lparam, narrowed to int for the menu position.
  text_menu_ = OpenMenu(kTextMenuFile, ui::Point{static_cast<int>(x), static_cast<int>(y)});
  if (!text_menu_) return;
  const bool selection = edit.HasSelection();
  // Cut and copy are enabled only when there is a selection, paste only when the box can paste.
  if (auto* item = text_menu_->Find("Menu_Cut")) item->SetEnabled(selection);
  if (auto* item = text_menu_->Find("Menu_Copy")) item->SetEnabled(selection);
  if (auto* item = text_menu_->Find("Menu_Paste")) item->SetEnabled(edit.CanPaste());
}

void SendDialog::OpenHistory(int page) {
  PublishHistoryDialog history(db_);
  if (!history.Create(this, ui::WindowOptions{kPublishHistoryTitle})) return;
  history.CenterWindow();
  ui::RunModal(history, this);
  // The pick is read after the modal history window has closed.
  const HistoryPick& pick = history.Pick();
  const std::string k = std::to_string(page);
  // A picked freight or vehicle type ticks that kind on this page. Any other type leaves the
  // options as they are.
  if (pick.type == sotp::kNoticeFreight) {
    if (auto* option = OptionOf("goodstype" + k)) option->Selected(true);
  } else if (pick.type == sotp::kNoticeVehicle) {
    if (auto* option = OptionOf("carstype" + k)) option->Selected(true);
  }
  // An empty pick text leaves the box unchanged.
  if (!pick.text.empty()) {
    if (auto* edit = TextOf(page)) edit->SetText(pick.text);
  }
}

void SendDialog::OpenResendManager() {
  // The manager gets the client; this window reads nothing back from it.
  ResendManagerDialog manager(client_);
  if (!manager.Create(this, ui::WindowOptions{kResendManagerTitle})) return;
  manager.CenterWindow();
  ui::RunModal(manager, this);
}

}  // namespace publishui
