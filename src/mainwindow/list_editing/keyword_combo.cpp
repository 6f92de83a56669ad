#include "mainwindow/list_editing/keyword_combo.h"

#include <optional>
#include <string>

#include "search/search_core/keyword_history.h"

namespace list_editing {

void FillKeywordCombo(ui::Combo& combo, CppSQLite3DB& db) {
  combo.RemoveAll();
  for (const std::string& item : search_core::KeywordComboItems(db)) combo.AddItem(item);
  // The drop-down would otherwise stand on its first keyword, which could then not be chosen.
  combo.SelectItem(-1, false);
}

void KeywordComboSelected(ui::Combo& combo, ui::Control* edit, int index, CppSQLite3DB& db) {
  if (index < 0 || index >= combo.Count()) return;
  std::optional<std::string> text = search_core::KeywordComboSelect(db, combo.ItemText(index));
  if (text) {
    if (edit) edit->SetText(*text);
    return;
  }
  combo.RemoveAll();
  combo.AddItem(search_core::kClearHistoryItem);
  combo.SelectItem(-1, false);
}

}  // namespace list_editing
