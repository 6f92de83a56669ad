#pragma once
// KeywordDialog: the featured keyword window ("定制特色关键字"). The user's own keywords, newest
// first, with add (an existing keyword moves to the top), delete, move up and move down.
#include <string>
#include <vector>

#include "keywords/featured_keywords.h"
#include "store/cppsqlite3.h"
#include "ui/window.h"

namespace keyword_windows {

class KeywordDialog : public ui::Window {
 public:
  // db: the store that holds the featured keywords.
  explicit KeywordDialog(CppSQLite3DB& db) : db_(db) {}

  std::string ClassName() const override { return "KeywordDialog"; }
  std::string LayoutFile() const override { return "keyword_dialog.xml"; }
  void Notify(const ui::Notification& n) override;

 private:
  // Refills the list from the store and selects the row at select (-1: none).
  void Refill(int select = -1);
  void OnAdd();
  void OnDelete();
  void OnMove(keywords::MoveDirection direction);

  CppSQLite3DB& db_;
  std::vector<keywords::FeaturedKeyword> rows_;  // as shown, top to bottom
};

}  // namespace keyword_windows
