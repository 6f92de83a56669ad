#pragma once
// SearchMgrDialog: the manager of the customised searches ("定制搜索管理"). Lists them newest
// first (position, description; the row's tag is the search's id), adds one through the editor in
// manager mode (at most five), deletes, and moves a search up or down by exchanging it with its
// neighbour.
#include <functional>
#include <string>

#include "store/cppsqlite3.h"
#include "ui/window.h"

namespace custom_search {

class SearchMgrDialog : public ui::Window {
 public:
  // Runs the editor in manager mode over the manager (titled "信息定制与搜索").
  using RunEditor = std::function<void(ui::Window& owner)>;

  // db: the configuration store that holds the customised searches.
  SearchMgrDialog(CppSQLite3DB& db, RunEditor run_editor);

  std::string ClassName() const override { return "SearchMgrDialog"; }
  std::string LayoutFile() const override { return "searchmgr_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  void Refill();
  void OnClick(const std::string& sender);
  void Move(int step);

  CppSQLite3DB& db_;
  RunEditor run_editor_;
};

}  // namespace custom_search
