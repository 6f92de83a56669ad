#pragma once
// KeywordListEditor: the chosen-items list that the search, city selection, highlight keyword and
// customised search windows share. Bound to a window's controls by name, it browses provinces,
// cities and districts (or what the window lists instead), adds the selected, all cities or all
// districts, removes one or all, adds and removes by double click, and takes typed keywords. A
// control missing from the layout makes its step do nothing.
//
//   list_editing::KeywordListEditor editor(*this, db);  // db: the store the window was given
//   editor.Init(places::CCityList().AllProvinces());     // at "windowinit"
//   if (editor.Handle(n)) return;                        // first thing in Notify
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/list_editing/core/list_rules.h"
#include "store/cppsqlite3.h"
#include "ui/notification.h"
#include "ui/window.h"

namespace ui {
class List;
}

namespace list_editing {

// The controls by name; the defaults are the names the layouts share.
struct EditorControls {
  std::string provinces = "provlist";
  std::string cities = "citylist";
  std::string districts = "townlist";
  std::string chosen = "keywordlist";
  std::string add = "addbtn";
  std::string add_all_cities = "addallcitybtn";
  std::string add_all_districts = "addalltownbtn";
  std::string remove = "delbtn";
  std::string clear = "clearbtn";
  std::string typed_edit = "keywordedit";
  std::string typed_combo = "keywordcmb";
  std::string add_typed = "addmykeybtn";
};

using ItemsOf = std::function<std::vector<std::string>(const std::string&)>;

struct EditorRules {
  // What the city list shows for a chosen item of the province list, and the district list for a
  // chosen item of the city list. Unset: the cities of the province, the districts of the city.
  ItemsOf cities_of;
  ItemsOf districts_of;
  // Whether a double click on a province adds it.
  bool provinces_activate = true;
  // At most this many entries (0: no limit); adding to a full list shows full_message ("提示").
  size_t limit = 0;
  std::string full_message;
  // Records a typed keyword text in the keyword history. Unset: the keyword history of the store.
  std::function<void(const std::string&)> record_typed;
};

class KeywordListEditor {
 public:
  KeywordListEditor(ui::Window& window, CppSQLite3DB& db, EditorControls controls = {},
                    EditorRules rules = {});
  // Its default rules refer to the editor itself.
  KeywordListEditor(const KeywordListEditor&) = delete;
  KeywordListEditor& operator=(const KeywordListEditor&) = delete;

  // Fills the province list and the keyword combo (its history); empties the other lists.
  void Init(const std::vector<std::string>& provinces);

  // Acts on a notification of its controls; false when the notification is not the editor's.
  bool Handle(const ui::Notification& n);

  std::vector<std::string> Entries() const;
  AddOutcome Add(const std::string& text);
  void AddAll(const std::vector<std::string>& texts);
  void Clear();
  // The typed keyword steps (addmykeybtn).
  void AddTyped();

 private:
  ui::List* ListNamed(const std::string& name) const;
  bool HandleItemSelect(const ui::Notification& n);
  bool HandleActivate(ui::Control& item);
  bool HandleClick(const std::string& name);
  void AddSelected();
  void AddAllOf(const std::string& list_name);
  void RemoveSelected();

  ui::Window& window_;
  CppSQLite3DB& db_;
  EditorControls controls_;
  EditorRules rules_;
};

}  // namespace list_editing
