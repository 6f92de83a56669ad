#pragma once
// Popup menus from layout files:
//   <Menu>
//     <MenuElement name="menu_allmsg" text="全部信息"/>
//     <MenuElement text="-"/>                      (a separator; <MenuSeparator/> too)
//     <MenuElement name="more" text="更多"> ...items of a submenu... </MenuElement>
//   </Menu>
// Choosing an item without a submenu sends "menu" to the window that opened the menu, with the
// item as sender, and closes the menu. Items can be added, hidden and renamed while it is open.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/geometry.h"

class QAction;
class QMenu;

namespace ui {

class Menu;
class Window;

namespace detail {
struct NativeAccess;
}

class MenuItem : public Control {
 public:
  void SetText(const std::string& text) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  bool IsSeparator() const;
  // The submenu, or nullptr.
  Menu* Submenu() const { return submenu_.get(); }
  Menu* OwnerMenu() const { return menu_; }

 private:
  friend class Menu;
  friend struct detail::NativeAccess;
  MenuItem(Menu* menu, QAction* action);
  Menu* menu_;
  QAction* action_;
  std::unique_ptr<Menu> submenu_;
};

class Menu {
 public:
  // Reads the layout; nullptr (and the error) when it is broken.
  static std::unique_ptr<Menu> Load(const std::filesystem::path& file, Window* owner, std::string* error);
  static std::unique_ptr<Menu> LoadText(std::string_view xml, const std::string& file_name, Window* owner,
                                        std::string* error);
  ~Menu();

  size_t Count() const { return items_.size(); }
  // Items in order, separators included.
  MenuItem* Item(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  // An item of this menu or of its submenus.
  MenuItem* Find(std::string_view name) const;
  MenuItem* AddItem(const std::string& text, const std::string& name, int64_t tag = 0);
  MenuItem* AddSeparator(const std::string& name = "menu_sep");
  // An item that opens a new, empty submenu.
  MenuItem* AddSubmenu(const std::string& text, const std::string& name);

  void Popup(Point screen_pos);
  void Close();
  bool IsOpen() const;
  Window* Owner() const { return owner_; }

  // Deletes the menu now, or, while one of its items' handlers runs (a modal window opened from
  // a menu item), once that handler has returned to the event loop.
  static void Retire(std::unique_ptr<Menu> menu);

 private:
  friend struct detail::NativeAccess;
  Menu(Window* owner, Menu* parent);
  void Chosen(MenuItem* item);
  Menu* Top();
  MenuItem* AddAction(QAction* action, const std::string& text, const std::string& name, int64_t tag);

  Window* owner_;
  Menu* parent_;
  QMenu* native_;
  Point anchor_;  // where it was opened, on the screen
  std::vector<std::unique_ptr<MenuItem>> items_;
  int running_handlers_ = 0;  // on the top menu: item handlers on the stack
  bool retired_ = false;      // deleted once no handler runs
};

}  // namespace ui
