#pragma once
// LightKeyWordDialog: the highlight keyword window ("列表信息高亮关键字设置"). The words the live
// list highlights, edited like a search keyword list (places from the place tables, typed
// keywords); saving replaces the stored words and tells the main window to highlight them at once.
#include <string>

#include "mainwindow/list_editing/keyword_list_editor.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"
#include "ui/window_handle.h"

namespace keyword_windows {

class LightKeyWordDialog : public ui::Window {
 public:
  // db: the store that holds the words; main_window receives the reload message after a save.
  LightKeyWordDialog(CppSQLite3DB& db, ui::WindowHandle main_window);

  std::string ClassName() const override { return "LightKeyWordDialog"; }
  std::string LayoutFile() const override { return "lightkeyword_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  void OnInit();
  void OnSave();

  CppSQLite3DB& db_;
  ui::WindowHandle main_window_;
  list_editing::KeywordListEditor editor_;
};

}  // namespace keyword_windows
