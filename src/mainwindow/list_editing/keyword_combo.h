#pragma once
// A keyword combo box and its edit: the drop-down offers the keyword history newest first and
// "清除历史记录..." last; choosing a keyword copies it into the edit, choosing the last item clears
// the history of every keyword combo.
#include "store/cppsqlite3.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"

namespace list_editing {

void FillKeywordCombo(ui::Combo& combo, CppSQLite3DB& db);

// "itemselect" of the combo at index; edit may be null (then only the clearing acts).
void KeywordComboSelected(ui::Combo& combo, ui::Control* edit, int index, CppSQLite3DB& db);

}  // namespace list_editing
