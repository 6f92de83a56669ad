/*
 * Builds list rows of text columns: one container per row, holding one label per column, with the
 * row's tag set by the caller. ColumnText reads a column back by its position in the row.
 */
#include "mainwindow/publish_history/text_rows.h"

#include <memory>

#include "ui/controls/label.h"
#include "ui/controls/list.h"

namespace publishui {

ui::Control* AddTextRow(ui::List& list, int64_t tag, const std::vector<TextColumn>& columns) {
  auto row = std::make_unique<ui::ListContainerElement>();
  row->SetTag(tag);
  for (const TextColumn& column : columns) {
    auto label = std::make_unique<ui::Label>();
    label->SetText(column.text);
    label->SetToolTip(column.text);  // long notices are cut at the column's edge
    label->SetAttribute("textpadding", "6,0,4,0");
    label->SetAttribute("endellipsis", "true");
    // A width of 0 sets no fixed width, so the label takes whatever space the row leaves.
    if (column.width > 0) label->SetFixedWidth(column.width);
    row->Add(std::move(label));
  }
  return list.AddItem(std::move(row));
}

std::string ColumnText(const ui::Control& row, size_t column) {
  const auto* container = dynamic_cast<const ui::Container*>(&row);
  // A row that is not a container, or a column ItemAt does not find, gives an empty text.
  if (!container || !container->ItemAt(column)) return {};
  return container->ItemAt(column)->Text();
}

}  // namespace publishui
