/*
 * Treats a toolkit list as a sequence of strings. Each item is a label element holding one text,
 * which is read back through Item(i)->Text(). The editor builds every change it makes to a list
 * from these helpers.
 */
#include "mainwindow/list_editing/list_items.h"

namespace list_editing {

std::vector<std::string> ItemTexts(const ui::List& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.ItemCount(); ++i) texts.push_back(list.Item(i)->Text());
  return texts;
}

void SetItemTexts(ui::List& list, const std::vector<std::string>& texts) {
  RemoveAllItems(list);
  for (const std::string& text : texts) AppendItem(list, text);
}

void AppendItem(ui::List& list, const std::string& text) {
  auto item = std::make_unique<ui::ListLabelElement>();
  item->SetText(text);
  list.AddItem(std::move(item));
}

std::optional<std::string> SelectedText(const ui::List& list) {
  const ui::Control* item = list.Item(list.CurSel());
  if (!item) return std::nullopt;
  return item->Text();
}

void RemoveItem(ui::List& list, ui::Control* item) {
  const int index = list.IndexOf(item);
  if (index < 0) return;
  const int selected = list.CurSel();
  list.SelectItem(-1, false);
  list.Remove(item);
  // The selection stays on the item it was on.
  if (selected > index)
    list.SelectItem(selected - 1, false);
  else if (selected < index)
    list.SelectItem(selected, false);
}

void RemoveAllItems(ui::List& list) {
  list.SelectItem(-1, false);
  list.RemoveAll();
}

}  // namespace list_editing
