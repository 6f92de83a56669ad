/*
 * Drives a window's province, city and district lists, its chosen list and its typed keyword edit
 * and combo. Each control is looked up by name on every call, so a missing control only skips its
 * step. Handle sorts the notifications: selections refill the lower lists or act on the combo,
 * double clicks add or remove, and clicks run the button steps. Every addition goes through Add,
 * which rereads the chosen list and applies AddEntry with the limit.
 */
#include "mainwindow/list_editing/keyword_list_editor.h"

#include "mainwindow/list_editing/keyword_combo.h"
#include "mainwindow/list_editing/list_items.h"
#include "places/city_list.h"
#include "search/search_core/keyword_history.h"
#include "ui/controls/combo.h"
#include "ui/controls/list.h"
#include "ui/dialogs.h"

namespace list_editing {

KeywordListEditor::KeywordListEditor(ui::Window& window, CppSQLite3DB& db, EditorControls controls,
                                     EditorRules rules)
    : window_(window), db_(db), controls_(std::move(controls)), rules_(std::move(rules)) {
  // The defaults fill only the rules left unset. Each place default builds a new places::CCityList
  // for every lookup, and the history default writes through db_.
  if (!rules_.cities_of) {
    rules_.cities_of = [](const std::string& province) { return places::CCityList().CitiesOf(province); };
  }
  if (!rules_.districts_of) {
    rules_.districts_of = [](const std::string& city) { return places::CCityList().DistrictsOf(city); };
  }
  if (!rules_.record_typed) {
    rules_.record_typed = [this](const std::string& text) { search_core::RecordKeyword(db_, text); };
  }
}

ui::List* KeywordListEditor::ListNamed(const std::string& name) const {
  return window_.Find<ui::List>(name);
}

void KeywordListEditor::Init(const std::vector<std::string>& provinces) {
  if (ui::List* list = ListNamed(controls_.provinces)) SetItemTexts(*list, provinces);
  for (const std::string* name : {&controls_.cities, &controls_.districts}) {
    if (ui::List* list = ListNamed(*name)) RemoveAllItems(*list);
  }
  if (auto* combo = window_.Find<ui::Combo>(controls_.typed_combo)) FillKeywordCombo(*combo, db_);
}

bool KeywordListEditor::Handle(const ui::Notification& n) {
  // A notification without a sender is never the editor's, so the window handles it.
  if (!n.sender) return false;
  if (n.type == "itemselect") return HandleItemSelect(n);
  if (n.type == "itemactivate") return HandleActivate(*n.sender);
  if (n.type == "click") return HandleClick(n.sender->Name());
  return false;
}

bool KeywordListEditor::HandleItemSelect(const ui::Notification& n) {
  const std::string& name = n.sender->Name();
  // The combo's notification is taken even when the cast fails, so the window never sees it.
  if (name == controls_.typed_combo) {
    if (auto* combo = dynamic_cast<ui::Combo*>(n.sender)) {
      KeywordComboSelected(*combo, window_.FindControl(controls_.typed_edit), static_cast<int>(n.wparam),
                           db_);
    }
    return true;
  }
  auto* list = dynamic_cast<ui::List*>(n.sender);
  // Only the province and city lists cascade; a selection in the district or chosen list is left
  // to the window.
  if (!list || (name != controls_.provinces && name != controls_.cities)) return false;
  const std::optional<std::string> chosen = SelectedText(*list);
  ui::List* districts = ListNamed(controls_.districts);
  // Emptied for either source, because a new province or city makes the old districts stale.
  if (districts) RemoveAllItems(*districts);
  if (name == controls_.provinces) {
    ui::List* cities = ListNamed(controls_.cities);
    if (cities) {
      RemoveAllItems(*cities);
      if (chosen) SetItemTexts(*cities, rules_.cities_of(*chosen));
    }
  } else if (districts && chosen) {
    SetItemTexts(*districts, rules_.districts_of(*chosen));
  }
  return true;
}

bool KeywordListEditor::HandleActivate(ui::Control& item) {
  auto* element = dynamic_cast<ui::ListElement*>(&item);
  ui::List* list = element ? element->OwnerList() : nullptr;
  if (!list) return false;
  const std::string& name = list->Name();
  if (name == controls_.chosen) {
    // The item's own double-click handler is still running: it goes once that has returned.
    ui::Control* target = &item;
    // The lambda keeps the list and item pointers. RemoveItem then looks the index up again and
    // does nothing if the item is already gone.
    list->RunLater([list, target] { RemoveItem(*list, target); });
    return true;
  }
  // A province double click is consumed but adds nothing while provinces_activate is off.
  if (name == controls_.provinces && !rules_.provinces_activate) return true;
  if (name != controls_.provinces && name != controls_.cities && name != controls_.districts) return false;
  Add(item.Text());
  return true;
}

bool KeywordListEditor::HandleClick(const std::string& name) {
  if (name == controls_.add) {
    AddSelected();
  } else if (name == controls_.add_all_cities) {
    AddAllOf(controls_.cities);
  } else if (name == controls_.add_all_districts) {
    AddAllOf(controls_.districts);
  } else if (name == controls_.remove) {
    RemoveSelected();
  } else if (name == controls_.clear) {
    Clear();
  } else if (name == controls_.add_typed) {
    AddTyped();
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> KeywordListEditor::Entries() const {
  ui::List* list = ListNamed(controls_.chosen);
  return list ? ItemTexts(*list) : std::vector<std::string>{};
}

AddOutcome KeywordListEditor::Add(const std::string& text) {
  ui::List* list = ListNamed(controls_.chosen);
  // Without a chosen list the result is kEmpty, so the caller sees no addition and AddAll keeps
  // going.
  if (!list) return AddOutcome::kEmpty;
  std::vector<std::string> entries = ItemTexts(*list);
  const AddOutcome outcome = AddEntry(entries, text, rules_.limit);
  // Entries is a copy of the list's texts, so only its new last element is pushed to the control.
  if (outcome == AddOutcome::kAdded) AppendItem(*list, entries.back());
  if (outcome == AddOutcome::kFull) ui::MessageBox(&window_, rules_.full_message, "提示");
  return outcome;
}

void KeywordListEditor::AddAll(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    // Stops at the first kFull, so the full message appears once rather than once for each
    // remaining text.
    if (Add(text) == AddOutcome::kFull) return;
  }
}

void KeywordListEditor::Clear() {
  if (ui::List* list = ListNamed(controls_.chosen)) RemoveAllItems(*list);
}

void KeywordListEditor::AddSelected() {
  // Searched from the most specific list: with a district and its city both selected, the district
  // is added.
  for (const std::string* name : {&controls_.districts, &controls_.cities, &controls_.provinces}) {
    ui::List* list = ListNamed(*name);
    if (!list) continue;
    if (std::optional<std::string> text = SelectedText(*list)) {
      Add(*text);
      return;
    }
  }
}

void KeywordListEditor::AddAllOf(const std::string& list_name) {
  if (ui::List* list = ListNamed(list_name)) AddAll(ItemTexts(*list));
}

void KeywordListEditor::RemoveSelected() {
  ui::List* list = ListNamed(controls_.chosen);
  if (list && list->CurSel() >= 0) RemoveItem(*list, list->Item(list->CurSel()));
}

void KeywordListEditor::AddTyped() {
  ui::Control* edit = window_.FindControl(controls_.typed_edit);
  if (!edit || edit->Text().empty()) return;
  const TypedKeywords typed = ParseTypedKeywords(edit->Text());
  // The pieces are added in order. The combo and the history get the whole normalised text, not
  // the pieces.
  AddAll(typed.pieces);
  if (auto* combo = window_.Find<ui::Combo>(controls_.typed_combo)) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->Count(); ++i) items.push_back(combo->ItemText(i));
    combo->RemoveAll();
    for (const std::string& item : ComboItemsWithTyped(items, typed.text)) combo->AddItem(item);
    // Index 0 puts the text just typed into the combo's box.
    combo->SelectItem(0, false);
  }
  // Recorded even when none of the pieces was added, for example when all of them were already
  // chosen.
  rules_.record_typed(typed.text);
}

}  // namespace list_editing
