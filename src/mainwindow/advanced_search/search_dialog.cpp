/*
 * Drives the advanced search window: when the window initializes it fills the province, city and
 * keyword choices, keeps the route combos in step as the user picks items, and turns each search
 * button into a search_core outcome that it hands to FinishSearch. The keyword list editor sees
 * each notification that has a sender first; only those it does not take reach the option, combo
 * and button handling here. OnInit stores the watched city, which the route captions, the city
 * preselection and three of the four searches read. Controls are read and written by name through
 * TextOf and SetTextOf, which skip any control the layout lacks.
 */
#include "mainwindow/advanced_search/search_dialog.h"

#include <array>
#include <utility>

#include "keywords/featured_keywords.h"
#include "keywords/search_categories.h"
#include "mainwindow/advanced_search/search_window_finish.h"
#include "mainwindow/city_selection/city_sel_dialog.h"
#include "mainwindow/list_editing/keyword_combo.h"
#include "search/search_core/advanced_searches.h"
#include "service/zav_base_client.h"
#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"

namespace advanced_search {
namespace {

// The keyword combos of the route forms with the edits they fill (keywordcmb belongs to the
// keyword list editor).
constexpr std::array<std::pair<const char*, const char*>, 5> kRouteKeywordCombos = {{
    {"key1_1", "key1_1edit"},
    {"key1_2", "key1_2edit"},
    {"key2_3", "key2_3edit"},
    {"key3_3", "key3_3edit"},
    {"key3_4", "key3_4edit"},
}};

// Replaces the combo's items with `items`, keeping their order; a null combo is ignored, and an
// empty list leaves the combo empty.
void FillCombo(ui::Combo* combo, const std::vector<std::string>& items) {
  if (!combo) return;
  combo->RemoveAll();
  for (const std::string& item : items) combo->AddItem(item);
}

// Linear scan for an exact text match, starting at `from`; -1 when there is none. Example: items
// ["全国", "广东"], text "广东", from 1 gives 1; text "全国", from 1 gives -1.
int IndexOf(const ui::Combo& combo, const std::string& text, int from = 0) {
  for (int i = from; i < combo.Count(); ++i) {
    if (combo.ItemText(i) == text) return i;
  }
  return -1;
}

// The rules capture `places` and `list` by reference. The constructor passes the members places_
// and keyword_list_, which are declared before editor_, so they are built before the editor and
// outlive it.
list_editing::EditorRules PageRules(CppSQLite3DB& db, const places::CCityList& places,
                                    const keywords::CKeywordList& list) {
  list_editing::EditorRules rules;
  // "特殊关键字" lists the keyword categories in place of cities, and a category its keywords in
  // place of districts.
  rules.cities_of = [&places](const std::string& item) {
    return item == keywords::kSpecialKeywords ? keywords::SearchCategories() : places.CitiesOf(item);
  };
  // CategoryKeywords returns a value only for a keyword category; any other item falls back to the
  // place's districts. The featured keyword texts are read from db again on every call.
  rules.districts_of = [&db, &places, &list](const std::string& item) {
    std::optional<std::vector<std::string>> words =
        keywords::CategoryKeywords(list, item, keywords::FeaturedKeywordTexts(db));
    return words ? std::move(*words) : places.DistrictsOf(item);
  };
  return rules;
}

}  // namespace

// An empty choose_cities falls back to DefaultChooseCities(db). The profile's local keyword list,
// when it is not empty, becomes one entry of keyword_list_.
SearchDialog::SearchDialog(service::ZavBaseClient& client, CppSQLite3DB& db, ui::WindowHandle main_window,
                           ChooseCities choose_cities)
    : client_(client),
      db_(db),
      main_window_(std::move(main_window)),
      choose_cities_(choose_cities ? std::move(choose_cities) : DefaultChooseCities(db)),
      editor_(*this, db, {}, PageRules(db, places_, keyword_list_)) {
  const std::string local = client_.Profile().local_keyword_list;
  if (!local.empty()) keyword_list_.AddEntry(local);
}

// "windowinit" is handled before the sender check because it may come without a sender; other
// notifications without one are dropped.
void SearchDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
    return;
  }
  if (!n.sender) return;
  if (editor_.Handle(n)) return;
  const std::string& sender = n.sender->Name();
  if (n.type == "selectchanged") {
    // Both options report the change. Only the one that is now selected turns the page:
    // "search1opt" shows page 0 and "search2opt" page 1.
    auto* option = dynamic_cast<ui::Option*>(n.sender);
    auto* pages = Find<ui::TabLayout>("switch");
    if (pages && option && option->IsSelected()) {
      if (sender == "search1opt") pages->SelectItem(0);
      if (sender == "search2opt") pages->SelectItem(1);
    }
  } else if (n.type == "itemselect") {
    OnItemSelect(sender, static_cast<int>(n.wparam));
  } else if (n.type == "click") {
    OnClick(sender);
  }
}

// key2_1 is filled before kWholeCountry is inserted, so only key3_1 offers "全国" as its first item.
// Page 0 offers kSpecialKeywords ahead of every province.
void SearchDialog::OnInit() {
  watched_city_ = client_.Operations().WatchedCity();
  const std::string province = places_.GetProvince(watched_city_);
  std::vector<std::string> provinces = places_.AllProvinces();

  std::vector<std::string> page_provinces = provinces;
  page_provinces.insert(page_provinces.begin(), keywords::kSpecialKeywords);
  editor_.Init(page_provinces);

  FillCombo(Find<ui::Combo>("key2_1"), provinces);
  provinces.insert(provinces.begin(), search_core::kWholeCountry);
  FillCombo(Find<ui::Combo>("key3_1"), provinces);
  SelectRouteProvince(province);

  // The five captions go to txtusercity1 through txtusercity5, in order.
  const std::array<std::string, 5> captions = search_core::RouteCaptions(watched_city_, province);
  for (size_t i = 0; i < captions.size(); ++i)
    SetTextOf(("txtusercity" + std::to_string(i + 1)).c_str(), captions[i]);

  for (const auto& [combo, edit] : kRouteKeywordCombos) {
    if (auto* c = Find<ui::Combo>(combo)) list_editing::FillKeywordCombo(*c, db_);
  }
  editor_.AddAll(search_core::RestoredKeywordList(db_));
}

void SearchDialog::SelectRouteProvince(const std::string& province) {
  // The city combos are filled here rather than through the province combos' "itemselect": a
  // combo already shows its first item once filled, so selecting the first province (or "全国")
  // changes nothing and raises nothing. The watched city is then selected (in the any-route combo
  // after "全省").
  if (auto* from = Find<ui::Combo>("key2_1"); from && from->Count() > 0) {
    // A province that is not found (-1) selects the first province.
    const int at = IndexOf(*from, province);
    from->SelectItem(at < 0 ? 0 : at, false);
    FillDepartureCities();
    if (auto* cities = Find<ui::Combo>("key2_2")) {
      if (const int city = IndexOf(*cities, watched_city_); city >= 0) cities->SelectItem(city);
    }
  }
  if (auto* any = Find<ui::Combo>("key3_1"); any && any->Count() > 0) {
    // The search starts at index 1 so that the "全国" item is never taken for the province; the city
    // is only selected when it was found at index 1 or later.
    const int at = IndexOf(*any, province, 1);
    any->SelectItem(at < 0 ? 0 : at, false);
    FillAnyRouteCities();
    if (auto* cities = Find<ui::Combo>("key3_2")) {
      if (const int city = IndexOf(*cities, watched_city_, 1); city >= 1) cities->SelectItem(city);
    }
  }
}

// Lists the cities of the province currently shown in key2_1 and selects the first of them.
void SearchDialog::FillDepartureCities() {
  auto* cities = Find<ui::Combo>("key2_2");
  FillCombo(cities, places_.CitiesOf(TextOf("key2_1")));
  if (cities && cities->Count() > 0) cities->SelectItem(0);
}

void SearchDialog::FillAnyRouteCities() {
  auto* cities = Find<ui::Combo>("key3_2");
  FillCombo(cities, search_core::AnyRouteCityChoices(TextOf("key3_1"), places_));
  if (cities && cities->Count() > 0) cities->SelectItem(0);
}

// A province combo refills its city combo. A keyword combo fills its paired edit from
// kRouteKeywordCombos. Selections from any other combo are ignored.
void SearchDialog::OnItemSelect(const std::string& sender, int index) {
  if (sender == "key2_1") {
    FillDepartureCities();
    return;
  }
  if (sender == "key3_1") {
    FillAnyRouteCities();
    return;
  }
  for (const auto& [combo, edit] : kRouteKeywordCombos) {
    if (sender == combo) {
      if (auto* c = Find<ui::Combo>(combo)) {
        list_editing::KeywordComboSelected(*c, FindControl(edit), index, db_);
      }
      return;
    }
  }
}

// The scope is read from the profile on every click. Each search button builds an outcome;
// FinishSearch shows its message or sends the search and closes the window.
void SearchDialog::OnClick(const std::string& sender) {
  CppSQLite3DB& db = db_;
  const search_core::SearchScope scope = search_core::SearchScope::Of(client_.Profile());
  if (sender == "search1btn") {
    FinishSearch(*this, client_, main_window_,
                 search_core::KeywordListSearch(db, watched_city_, editor_.Entries()));
  } else if (sender == "search2_1btn") {
    FinishSearch(
        *this, client_, main_window_,
        search_core::FromWatchedCitySearch(db, watched_city_, TextOf("key1_1edit"), TextOf("key1_2edit")));
  } else if (sender == "search2_2btn") {
    // The departure city comes from the key2_2 combo and the destination is always the watched
    // city.
    FinishSearch(
        *this, client_, main_window_,
        search_core::ToWatchedCitySearch(db, TextOf("key2_2"), watched_city_, TextOf("key2_3edit"), scope));
  } else if (sender == "search2_3btn") {
    FinishSearch(*this, client_, main_window_,
                 search_core::AnyRouteSearch(db, TextOf("key3_1"), TextOf("key3_2"), TextOf("key3_3edit"),
                                             TextOf("key3_4edit"), scope, places_));
  } else if (sender == "cityselbtn") {
    // The chooser's result replaces the edit's text, even when that result is empty.
    ChooseCitiesInto("key1_1edit");
  } else if (sender == "citysel3btn") {
    ChooseCitiesInto("key3_3edit");
  } else if (sender == "clear1btn") {
    SetTextOf("key1_1edit", "");
    SetTextOf("key1_2edit", "");
  } else if (sender == "clear2btn") {
    SetTextOf("key2_3edit", "");
  } else if (sender == "clear3btn") {
    SetTextOf("key3_3edit", "");
    SetTextOf("key3_4edit", "");
  } else if (sender == "closebtn") {
    // Closes with 0, where a completed search (FinishSearch) closes with 1.
    Close(0);
  }
}

void SearchDialog::ChooseCitiesInto(const char* edit) {
  if (choose_cities_) SetTextOf(edit, choose_cities_(*this, city_selection::kAdvancedSearchTitle));
}

// Returns an empty string when the layout has no control of that name.
std::string SearchDialog::TextOf(const char* name) const {
  const ui::Control* control = FindControl(name);
  return control ? control->Text() : std::string();
}

void SearchDialog::SetTextOf(const char* name, const std::string& text) {
  if (ui::Control* control = FindControl(name)) control->SetText(text);
}

}  // namespace advanced_search
