// Filling the publish window when it opens, and the place combos that refill one another.
#include "keywords/keyword_list.h"
#include "mainwindow/publish/core/builder_sentence.h"
#include "mainwindow/publish/core/publish_steps.h"
#include "mainwindow/publish/core/resend_choice.h"
#include "mainwindow/publish/send_dialog.h"
#include "service/zav_base_client.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"

namespace publishui {
namespace {

// The window's two pages. Every control name for a page ends in its digit, which Paged appends and
// which OnProvinceSelected and OnCitySelected read back from a name's last character.
constexpr int kPages[] = {1, 2};

// For example, Paged("from_prov", 2) gives "from_prov2".
std::string Paged(const std::string& base, int page) {
  return base + std::to_string(page);
}

// A null combo is ignored; otherwise the old items are dropped and the new ones are added in
// order.
void FillCombo(ui::Combo* combo, const std::vector<std::string>& items) {
  if (!combo) return;
  combo->RemoveAll();
  for (const std::string& item : items) combo->AddItem(item);
}

// The combo's item with this text, or -1.
int IndexOf(const ui::Combo& combo, const std::string& text) {
  // A linear search, so with duplicate texts the lower index is returned.
  for (int i = 0; i < combo.Count(); ++i) {
    if (combo.ItemText(i) == text) return i;
  }
  return -1;
}

}  // namespace

void SendDialog::OnWindowInit() {
  const service::AccountProfile profile = client_.Profile();
  account_ = profile.account;
  // The braces fill contact_profile_'s members in declaration order, so this list has to follow
  // that order.
  contact_profile_ = {profile.phone1, profile.net_phone, profile.phone2,
                      profile.mobile, profile.company,   profile.real_name};
  if (!profile.local_keyword_list.empty()) keywords_->AddEntry(profile.local_keyword_list);

  // For user types that compose only by the buttons, the text box of each page is made read-only.
  const bool read_only = publish::ComposesOnlyByButtons(profile.user_type);
  for (int page : kPages) {
    if (auto* edit = TextOf(page)) edit->SetReadOnly(read_only);
  }

  // The countdown runs for the window's life: it also starts after a publication made here.
  OnSpacingTick();
  // Without a root window no timer is set, and the countdown keeps the value the single tick above
  // gave it.
  if (Root()) Root()->SetTimer(kSpacingTimer, kSpacingTimerMs);

  // FillPreferences ends in FillContacts, so every contact option is set by the time init returns.
  FillPlaces();
  FillPreferences();
}

void SendDialog::FillPlaces() {
  // Read once and reused for the three province combos of both pages.
  const std::vector<std::string> provinces = places_.AllProvinces();
  for (int page : kPages) {
    for (const char* base : {"from_prov", "from_city", "from_town", "to_prov", "to_city", "to_town",
                             "sendto_prov", "sendto_city"}) {
      // All eight combos of the page are emptied, including the city and district ones that
      // OnProvinceSelected refills below.
      if (auto* combo = Find<ui::Combo>(Paged(base, page))) combo->RemoveAll();
    }
    // The same-as-departure entry goes in before the provinces, so it is item 0 of sendto_prov,
    // which the selection of item 0 further down relies on.
    if (auto* combo = Find<ui::Combo>(Paged("sendto_prov", page)))
      combo->AddItem(publish::kSameAsDepartureText);
    for (const char* base : {"from_prov", "to_prov", "sendto_prov"}) {
      auto* combo = Find<ui::Combo>(Paged(base, page));
      if (!combo) continue;
      for (const std::string& province : provinces) combo->AddItem(province);
      // Left unselected here; the second loop picks the items.
      combo->SelectItem(-1, false);
    }
  }

  // The departure defaults to the watched city, or else to the profile's city.
  std::string watched = client_.Operations().WatchedCity();
  if (watched.empty()) watched = client_.Profile().city;
  const std::string province = places_.GetProvince(watched);
  for (int page : kPages) {
    if (auto* from = Find<ui::Combo>(Paged("from_prov", page))) {
      // A province not in the list gives -1, which std::max turns into item 0, the first province.
      from->SelectItem(std::max(0, IndexOf(*from, province)), false);
      // Called by hand so the city and district combos follow the new selection.
      OnProvinceSelected(*from);
      auto* city = Find<ui::Combo>(Paged("from_city", page));
      // The city is selected only when the province's list has it; otherwise the first city, which
      // OnProvinceSelected chose, stays.
      if (city && IndexOf(*city, watched) >= 0) {
        city->SelectItem(IndexOf(*city, watched), false);
        OnCitySelected(*city);
      }
    }
    for (const char* base : {"to_prov", "sendto_prov"}) {
      if (auto* combo = Find<ui::Combo>(Paged(base, page))) {
        // Item 0 is the first province for to_prov but the same-as-departure entry for
        // sendto_prov, whose city combo then holds only that entry.
        combo->SelectItem(0, false);
        OnProvinceSelected(*combo);
      }
    }
  }
}

void SendDialog::OnProvinceSelected(ui::Combo& province) {
  const std::string& name = province.Name();  // "<from|to|sendto>_prov<k>"
  // For "sendto_prov2" the prefix is "sendto" and the page is 2, so the city combo is
  // "sendto_city2". Only one trailing digit is read, which pages 1 and 2 fit.
  const std::string prefix = name.substr(0, name.find("_prov"));
  const int page = name.back() - '0';
  auto* city = Find<ui::Combo>(prefix + "_city" + std::to_string(page));
  if (!city) return;
  if (province.Text() == publish::kSameAsDepartureText) {
    FillCombo(city, {publish::kSameAsDepartureText});
  } else {
    FillCombo(city, places_.CitiesOf(province.Text()));
  }
  // An empty city list leaves the selection at -1; the district combo is refreshed either way.
  city->SelectItem(city->Count() > 0 ? 0 : -1, false);
  OnCitySelected(*city);
}

void SendDialog::OnCitySelected(ui::Combo& city) {
  const std::string& name = city.Name();
  const std::string prefix = name.substr(0, name.find("_city"));
  if (prefix == "sendto") return;  // the destination has no district
  // The same one-digit page as above: "to_city2" leads to "to_town2".
  const int page = name.back() - '0';
  auto* town = Find<ui::Combo>(prefix + "_town" + std::to_string(page));
  if (!town) return;
  std::vector<std::string> items;
  // Page 2's destination district is only inserted into the text: there "无" would mean nothing.
  if (!(prefix == "to" && page == 2)) items.push_back(publish::kNoDistrict);
  for (std::string& district : places_.DistrictsOf(city.Text())) items.push_back(std::move(district));
  FillCombo(town, items);
  // Where kNoDistrict was added it is item 0 and so the default; on page 2's destination the first
  // district is.
  town->SelectItem(town->Count() > 0 ? 0 : -1, false);
}

void SendDialog::FillIntervalCount(int page) {
  auto* interval = Find<ui::Combo>(Paged("autosendinv", page));
  auto* count = Find<ui::Combo>(Paged("autosendnum", page));
  if (!interval || !count) return;
  // The count choices depend on the interval's current item, so this must run after the interval
  // is selected.
  FillCombo(count, publish::CountItems(interval->CurSel()));
  count->SelectItem(0, false);
}

void SendDialog::FillPreferences() {
  // With no stored preferences for the account, the default mask applies and both combos keep item
  // 0.
  int32_t mask = publish::kDefaultContactMask;
  const std::optional<publish::PublishPreferences> stored = store_.Preferences(account_);
  if (stored) mask = stored->contact_mask;
  for (int page : kPages) {
    auto* interval = Find<ui::Combo>(Paged("autosendinv", page));
    auto* count = Find<ui::Combo>(Paged("autosendnum", page));
    if (!interval || !count) continue;
    FillCombo(interval, publish::IntervalItems());
    interval->SelectItem(0, false);
    // An interval below 1 counts as no stored re-publishing, and the page keeps the first
    // interval.
    if (stored && stored->interval_minutes >= 1) {
      interval->SelectItem(publish::ItemOfStoredInterval(stored->interval_minutes), false);
      FillIntervalCount(page);
      // The stored count starts at 1: a count of 3 selects item 2.
      count->SelectItem(stored->count - 1, false);
      // The save box is ticked only when a re-publish interval was stored.
      if (auto* save = OptionOf(Paged("saveautoresend", page))) save->Selected(true, false);
    } else {
      FillIntervalCount(page);
    }
  }
  // One mask serves both pages.
  FillContacts(mask);
}

void SendDialog::FillContacts(int32_t mask) {
  const std::vector<std::string> phone2 = publish::ContactNumbers(contact_profile_.phone2);
  const std::vector<std::string> mobile = publish::ContactNumbers(contact_profile_.mobile);
  auto show = [&](const std::string& name, const std::string& text, bool ticked) {
    if (auto* option = OptionOf(name)) {
      option->SetText(text);
      option->SetToolTip(text);
      option->SetVisible(true);
      option->Selected(ticked, false);
    }
  };
  // An option for a field the profile lacks: nothing to tick, and nothing to show (an empty box
  // beside the others reads as a choice without a label).
  auto blank = [&](const std::string& name) {
    if (auto* option = OptionOf(name)) {
      option->SetText("");
      option->Selected(false, false);
      option->SetEnabled(false);
      option->SetVisible(false);
    }
  };
  for (int page : kPages) {
    const std::string k = std::to_string(page);
    // Only as many phone2 and mobile options as ContactNumbers returned, up to kContactSlots, are
    // shown; the others keep their earlier state.
    for (size_t i = 0; i < publish::kContactSlots; ++i) {
      const std::string n = std::to_string(i + 1);
      if (i < phone2.size()) show("phone2_" + n + "opt" + k, phone2[i], mask & publish::Phone2Bit(i));
      if (i < mobile.size()) show("mobile" + n + "opt" + k, mobile[i], mask & publish::MobileBit(i));
    }
    // A phone1 that is present is always shown ticked, whatever the mask says.
    if (contact_profile_.phone1.empty()) {
      blank("phone1opt" + k);
    } else {
      show("phone1opt" + k, contact_profile_.phone1, true);
    }
    if (contact_profile_.net_phone.empty()) {
      blank("netphoneopt" + k);
    } else {
      show("netphoneopt" + k, contact_profile_.net_phone, mask & publish::kMaskNetPhone);
    }
    // Company and real name are shown even when empty, and ticked by their mask bits.
    show("companyopt" + k, contact_profile_.company, mask & publish::kMaskCompany);
    show("realnameopt" + k, contact_profile_.real_name, mask & publish::kMaskRealName);
  }
}

}  // namespace publishui
