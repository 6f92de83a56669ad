/*
 * Drives the customised search editor from its layout's notifications. The city list editor sees
 * each notification first, and then the dialog handles tab switching, keyword combo picks and
 * button clicks. Fields() collects the chosen cities, the two keyword edits and the notice type.
 * That one set of values is used both to search at once and to store the search, and mode_ decides
 * which store receives it.
 */
#include "mainwindow/custom_search/search_customer_dialog.h"

#include <array>
#include <utility>

#include "mainwindow/advanced_search/search_window_finish.h"
#include "mainwindow/city_selection/city_sel_dialog.h"
#include "mainwindow/list_editing/keyword_combo.h"
#include "service/zav_base_client.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/dialogs.h"

namespace custom_search {
namespace {

// Each keyword combo is paired with the edit that a pick from it fills. OnInit fills the combo,
// and an itemselect from the combo writes into its edit.
constexpr std::array<std::pair<const char*, const char*>, 2> kKeywordCombos = {{
    {"key1_1", "key1_1edit"},
    {"key1_2", "key1_2edit"},
}};

constexpr char kManagerSaveText[] = "保  存";

// The chosen cities: provinces browse (a double click on one does nothing), a city is added by
// double click while fewer than five are chosen, a chosen city is removed by double click.
list_editing::KeywordListEditor CityEditor(ui::Window& window, CppSQLite3DB& db) {
  list_editing::EditorControls controls;
  controls.districts = "";
  controls.chosen = "searchcitylist";
  controls.add = controls.add_all_cities = controls.add_all_districts = "";
  controls.remove = controls.clear = "";
  controls.typed_edit = controls.typed_combo = controls.add_typed = "";
  list_editing::EditorRules rules;
  rules.provinces_activate = false;
  // The limit and the message shown when the list is full both come from search_core, so the
  // editor and the stored search apply the same cap.
  rules.limit = search_core::kMaxSearchCities;
  rules.full_message = search_core::kTooManySearchCities;
  return list_editing::KeywordListEditor(window, db, controls, rules);
}

}  // namespace

SearchCustomerDialog::SearchCustomerDialog(service::ZavBaseClient& client, CppSQLite3DB& db,
                                           ui::WindowHandle main_window, Mode mode,
                                           advanced_search::ChooseCities choose_cities)
    : client_(client),
      db_(db),
      main_window_(std::move(main_window)),
      mode_(mode),
      choose_cities_(choose_cities ? std::move(choose_cities) : advanced_search::DefaultChooseCities(db)),
      cities_(CityEditor(*this, db)) {}

void SearchCustomerDialog::Notify(const ui::Notification& n) {
  // windowinit is handled before the sender check because it is dispatched to the dialog as a
  // whole.
  if (n.type == "windowinit") {
    OnInit();
    return;
  }
  if (!n.sender) return;
  // The city editor gets each notification before the dialog's own dispatch, and a notification it
  // handles goes no further.
  if (cities_.Handle(n)) return;
  const std::string& sender = n.sender->Name();
  if (n.type == "selectchanged") {
    auto* option = dynamic_cast<ui::Option*>(n.sender);
    auto* pages = Find<ui::TabLayout>("switch");
    // Only the option that became selected switches the page, so the notification from the option
    // being deselected changes nothing.
    if (pages && option && option->IsSelected()) {
      if (sender == "search1btn") pages->SelectItem(0);
      if (sender == "search2btn") pages->SelectItem(1);
    }
  } else if (n.type == "itemselect") {
    for (const auto& [combo, edit] : kKeywordCombos) {
      auto* c = Find<ui::Combo>(combo);
      if (c && sender == combo) {
        // wparam carries the index of the picked item.
        list_editing::KeywordComboSelected(*c, FindControl(edit), static_cast<int>(n.wparam), db_);
      }
    }
  } else if (n.type == "click") {
    OnClick(sender);
  }
}

void SearchCustomerDialog::OnInit() {
  cities_.Init(places_.AllProvinces());
  for (const auto& [combo, edit] : kKeywordCombos) {
    if (auto* c = Find<ui::Combo>(combo)) list_editing::FillKeywordCombo(*c, db_);
  }
  if (ui::Control* title = FindControl("txttitle")) title->SetText(Title());
  // In manager mode the dialog only stores a customised search, so the search button is hidden and
  // the save button is relabelled.
  if (mode_ == Mode::kManager) {
    if (ui::Control* search = FindControl("searchbtn")) search->SetVisible(false);
    if (ui::Control* save = FindControl("savemysearchbtn")) save->SetText(kManagerSaveText);
  }
}

void SearchCustomerDialog::OnClick(const std::string& sender) {
  if (sender == "searchbtn") {
    advanced_search::FinishSearch(
        *this, client_, main_window_,
        search_core::EditorSearchNow(db_, Fields(), search_core::SearchScope::Of(client_.Profile())));
  } else if (sender == "savemysearchbtn") {
    // A normal dialog stores to my search, and a manager-mode dialog stores to the customised
    // searches.
    const search_core::StoreResult stored =
        search_core::StoreEditorSearch(db_, Fields(),
                                       mode_ == Mode::kManager ? search_core::StoreTarget::kCustomSearch
                                                               : search_core::StoreTarget::kMySearch);
    // Any message from the store is shown before the dialog closes, and the dialog closes with
    // result 1 only when the store result asks for it.
    if (stored.message) ui::MessageBox(this, stored.message->text, stored.message->caption);
    if (stored.close) Close(1);
  } else if (sender == "cityselbtn") {
    ui::Control* edit = FindControl("key1_1edit");
    // The chooser's result replaces the whole text of the first keyword edit.
    if (choose_cities_ && edit) edit->SetText(choose_cities_(*this, city_selection::kCustomSearchTitle));
  } else if (sender == "closebtn") {
    Close(0);
  }
}

search_core::EditorFields SearchCustomerDialog::Fields() const {
  // A missing control gives an empty string, so a layout without one of these fields still
  // searches and stores.
  return {cities_.Entries(), TextOf("key1_1edit"), TextOf("key1_2edit"), TextOf("msgtypecmb")};
}

std::string SearchCustomerDialog::TextOf(const char* name) const {
  const ui::Control* control = FindControl(name);
  return control ? control->Text() : std::string();
}

}  // namespace custom_search
