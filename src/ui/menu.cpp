#include "ui/menu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "ui/image_string_internal.h"
#include "ui/markup.h"
#include "ui/native_internal.h"
#include "ui/window.h"

namespace ui {
namespace {

// The first image of marked-up text as an icon (a cell of a strip when the markup says so).
QIcon IconOf(const std::string& markup) {
  MarkupOp image = FirstMarkupImage(markup);
  if (image.text.empty()) return QIcon();
  const QPixmap* pixmap = SkinImage(image.text);
  if (!pixmap) return QIcon();
  if (image.count > 1) {
    int cell = pixmap->width() / image.count;
    return QIcon(pixmap->copy(cell * image.index, 0, cell, pixmap->height()));
  }
  return QIcon(*pixmap);
}

// Where a menu of this size opens at the point so that it stays inside the work area of the
// screen under the point: pushed left from the right edge, and opened upwards at the bottom.
QPoint InsideScreen(QPoint at, QSize size) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return at;
  const QRect area = screen->availableGeometry();
  QPoint p = at;
  if (p.x() + size.width() > area.right() + 1) p.setX(area.right() + 1 - size.width());
  if (p.y() + size.height() > area.bottom() + 1) p.setY(std::max(area.top(), at.y() - size.height()));
  p.setX(std::max(p.x(), area.left()));
  p.setY(std::max(p.y(), area.top()));
  return p;
}

// Properties tying native menus and actions to the toolkit (see MenuOfNative).
constexpr char kMenuProperty[] = "vovuzozoMenu";
constexpr char kShownInProperty[] = "vovuzozoShownIn";

}  // namespace

Menu* MenuOfNative(const QObject* native) {
  const QVariant v = native ? native->property(kMenuProperty) : QVariant();
  return v.isValid() ? static_cast<Menu*>(v.value<void*>()) : nullptr;
}

QMenu* MenuShowingAction(const QAction* action) {
  const QVariant v = action ? action->property(kShownInProperty) : QVariant();
  return v.isValid() ? static_cast<QMenu*>(v.value<void*>()) : nullptr;
}

MenuItem::MenuItem(Menu* menu, QAction* action)
    : Control("MenuElement", nullptr), menu_(menu), action_(action) {}

void MenuItem::SetText(const std::string& text) {
  Control::SetText(text);
  if (text == "-") {
    action_->setSeparator(true);
    return;
  }
  action_->setSeparator(false);
  // Native menus show text and an icon: markup becomes its plain text and first image.
  action_->setText(QString::fromStdString(MarkupToPlainText(text)));
  action_->setIcon(IconOf(text));
}

void MenuItem::SetVisible(bool visible) {
  Control::SetVisible(visible);
  action_->setVisible(visible);
}

void MenuItem::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  action_->setEnabled(enabled);
}

bool MenuItem::IsSeparator() const {
  return action_->isSeparator();
}

Menu::Menu(Window* owner, Menu* parent) : owner_(owner), parent_(parent), native_(new QMenu) {
  native_->setProperty(kMenuProperty, QVariant::fromValue(static_cast<void*>(this)));
  if (!parent_) {
    QObject::connect(native_, &QMenu::aboutToHide, [this] {
      // The menu object goes after the chosen item's notification has been handled.
      Window* owner = owner_;
      QTimer::singleShot(0, native_, [owner, this] {
        // A retired menu no longer belongs to a window (which may be gone already).
        if (owner && !retired_) owner->ForgetMenu(this);
      });
    });
  }
}

Menu::~Menu() {
  items_.clear();
  delete native_;  // also cancels its pending hide handling
}

MenuItem* Menu::AddAction(QAction* action, const std::string& text, const std::string& name, int64_t tag) {
  action->setProperty(kShownInProperty, QVariant::fromValue(static_cast<void*>(native_)));
  std::unique_ptr<MenuItem> item(new MenuItem(this, action));
  MenuItem* raw = item.get();
  raw->SetName(name);
  raw->SetTag(tag);
  raw->AttachTo(owner_, nullptr);
  raw->SetText(text);
  QObject::connect(action, &QAction::triggered, [this, raw] { Chosen(raw); });
  items_.push_back(std::move(item));
  // A menu filled while it is open grows: it is placed again so that it stays inside the screen.
  if (native_->isVisible()) {
    native_->adjustSize();
    native_->move(InsideScreen(QPoint(anchor_.x, anchor_.y), native_->size()));
  }
  return raw;
}

MenuItem* Menu::AddItem(const std::string& text, const std::string& name, int64_t tag) {
  return AddAction(native_->addAction(QString()), text, name, tag);
}

MenuItem* Menu::AddSeparator(const std::string& name) {
  return AddItem("-", name);
}

MenuItem* Menu::AddSubmenu(const std::string& text, const std::string& name) {
  std::unique_ptr<Menu> sub(new Menu(owner_, this));
  QAction* action = native_->addMenu(sub->native_);
  MenuItem* item = AddAction(action, text, name, 0);
  item->submenu_ = std::move(sub);
  return item;
}

MenuItem* Menu::Find(std::string_view name) const {
  for (const auto& item : items_) {
    if (item->Name() == name) return item.get();
    if (item->submenu_) {
      if (MenuItem* found = item->submenu_->Find(name)) return found;
    }
  }
  return nullptr;
}

Menu* Menu::Top() {
  Menu* top = this;
  while (top->parent_) top = top->parent_;
  return top;
}

void Menu::Chosen(MenuItem* item) {
  if (item->Submenu() || item->IsSeparator()) return;
  if (!owner_) return;
  Menu* top = Top();
  // Chosen by the mouse the menu is closed already; chosen through the accessibility bus it is not.
  if (native_->isVisible()) native_->hide();
  if (top->native_->isVisible()) top->native_->hide();
  ++top->running_handlers_;
  item->Notify("menu");  // may run a modal window, in whose loop the menu may be retired
  if (--top->running_handlers_ == 0 && top->retired_) {
    // The native menu's own click handling is still on the stack: delete from the event loop.
    QTimer::singleShot(0, [top] { delete top; });
  }
}

void Menu::Retire(std::unique_ptr<Menu> menu) {
  if (menu && menu->running_handlers_ > 0) {
    menu->retired_ = true;
    menu.release();  // deleted by Chosen once its handler has returned
  }
}

void Menu::Popup(Point screen_pos) {
  anchor_ = screen_pos;
  native_->popup(InsideScreen(QPoint(screen_pos.x, screen_pos.y), native_->sizeHint()));
}

void Menu::Close() {
  Top()->native_->close();
}

bool Menu::IsOpen() const {
  return native_->isVisible();
}

namespace {

// One element of a menu file, read whole before the menu is built.
struct MenuNode {
  std::string element;  // lower case
  std::string name, text;
  int64_t tag = 0;
  bool visible = true;
  qint64 line = 0;
  std::vector<MenuNode> children;
};

bool ReadNode(QXmlStreamReader& reader, MenuNode& node) {
  node.element = reader.name().toString().toLower().toStdString();
  node.line = reader.lineNumber();
  for (const QXmlStreamAttribute& a : reader.attributes()) {
    std::string key = a.name().toString().toStdString();
    std::string value = a.value().toString().toStdString();
    if (key == "name") node.name = value;
    if (key == "text") node.text = value;
    if (key == "tag" || key == "userdata") node.tag = ParseInt(value).value_or(0);
    if (key == "visible") node.visible = ParseBool(value).value_or(true);
  }
  while (reader.readNextStartElement()) {
    node.children.emplace_back();
    if (!ReadNode(reader, node.children.back())) return false;
  }
  return !reader.hasError();
}

bool Build(Menu& menu, const std::vector<MenuNode>& nodes, const std::string& file, std::string* error) {
  for (const MenuNode& node : nodes) {
    MenuItem* item = nullptr;
    if (node.element == "menuseparator") {
      item = menu.AddSeparator(node.name.empty() ? "menu_sep" : node.name);
    } else if (node.element != "menuelement") {
      *error = file + ":" + std::to_string(node.line) + ": <" + node.element + "> is not a menu item";
      return false;
    } else if (node.children.empty()) {
      item = menu.AddItem(node.text, node.name, node.tag);
    } else {
      item = menu.AddSubmenu(node.text, node.name);
      item->SetTag(node.tag);
      if (!Build(*item->Submenu(), node.children, file, error)) return false;
    }
    if (!node.visible) item->SetVisible(false);
  }
  return true;
}

}  // namespace

std::unique_ptr<Menu> Menu::LoadText(std::string_view xml, const std::string& file_name, Window* owner,
                                     std::string* error) {
  std::string local_error;
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  MenuNode root;
  if (!reader.readNextStartElement()) {
    local_error = file_name + ":" + std::to_string(reader.lineNumber()) + ": " +
                  (reader.hasError() ? reader.errorString().toStdString() : "no <Menu>");
  } else if (reader.name().toString().toLower() != "menu") {
    local_error = file_name + ":" + std::to_string(reader.lineNumber()) + ": the root element is <" +
                  reader.name().toString().toStdString() + ">, expected <Menu>";
  } else if (!ReadNode(reader, root)) {
    local_error =
        file_name + ":" + std::to_string(reader.lineNumber()) + ": " + reader.errorString().toStdString();
  }
  std::unique_ptr<Menu> menu;
  if (local_error.empty()) {
    menu.reset(new Menu(owner, nullptr));
    if (!Build(*menu, root.children, file_name, &local_error)) menu.reset();
  }
  if (error) *error = local_error;
  return menu;
}

std::unique_ptr<Menu> Menu::Load(const std::filesystem::path& file, Window* owner, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), file.filename().string(), owner, error);
}

}  // namespace ui
