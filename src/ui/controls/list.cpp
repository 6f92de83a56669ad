/*
 * Implements a scrolling list control and its three item kinds (plain text, markup with links, and
 * a holder of child controls), which all share selection, hover, click and key handling through
 * the ListElement base. Items find their list by taking their parent as a List, and read its
 * ListItemStyle for colours, images, padding and height. The list keeps a pointer to the selected
 * item rather than an index, and sets and clears each item's selected flag. Clicks and keys on an
 * item reach List::SelectItem and List::OnKey. The item and the list raise "itemclick",
 * "itemactivate", "itemselect" and "link".
 */
#include "ui/controls/list.h"

#include "ui/painter.h"

namespace ui {

// The owning list is the item's direct parent; the cast yields null while the item has no parent
// or sits in something other than a List, and every caller here checks for that. The const_cast is
// needed only because AsControl is not const.
List* ListElement::OwnerList() const {
  auto* self = const_cast<ListElement*>(this)->AsControl();
  return dynamic_cast<List*>(self->Parent());
}

// Disabled items return false so the event stays unhandled. A left or right press selects through
// the list (which raises "itemselect" only when the selection changes) and takes focus, then
// raises "itemclick" even without a list. A left double click only raises "itemactivate", because
// the press before it has already selected.
bool ListElement::HandleMouse(const MouseEvent& event) {
  Control* self = AsControl();
  if (!self->IsEnabled()) return false;
  List* list = OwnerList();
  switch (event.kind) {
    case MouseEvent::Kind::kEnter:
    case MouseEvent::Kind::kLeave:
      hot_ = event.kind == MouseEvent::Kind::kEnter;
      self->Invalidate();
      return true;
    case MouseEvent::Kind::kPress:
      if (event.button != MouseEvent::kLeft && event.button != MouseEvent::kRight) return false;
      if (list) {
        list->SelectItem(list->IndexOf(self));
        self->SetFocus();
      }
      self->Notify("itemclick");
      return true;
    case MouseEvent::Kind::kDoubleClick:
      if (event.button != MouseEvent::kLeft) return false;
      self->Notify("itemactivate");
      return true;
    case MouseEvent::Kind::kRelease:
      return true;
    default:
      return false;
  }
}

bool ListElement::ActivateItem() {
  Control* self = AsControl();
  if (!self->IsEnabled()) return false;
  // As a double click: the press selects and raises "itemclick", the second click activates.
  if (List* list = OwnerList()) list->SelectItem(list->IndexOf(self));
  self->Notify("itemclick");
  self->Notify("itemactivate");
  return true;
}

// Return activates this item directly; every other key goes to the list's navigation, and is
// unhandled when there is no list.
bool ListElement::HandleKey(const KeyEvent& event) {
  if (event.key == KeyEvent::Key::kReturn) {
    AsControl()->Notify("itemactivate");
    return true;
  }
  List* list = OwnerList();
  return list ? list->OnKey(event) : false;
}

// Returns true for "selected" even when the value does not parse, so the caller reports kBadValue
// instead of passing the name to its base class. The flag is kept because during layout the item
// usually has no list yet; List::AddItem reads it later. "false" never clears a selection the list
// already has.
bool ListElement::HandleItemAttribute(const std::string& name, const std::string& value,
                                      AttributeStatus* status) {
  if (name != "selected") return false;
  auto v = ParseBool(value);
  if (!v) {
    *status = AttributeStatus::kBadValue;
    return true;
  }
  selected_in_layout_ = *v;
  if (List* list = OwnerList(); list && *v) list->SelectItem(list->IndexOf(AsControl()));
  *status = AttributeStatus::kApplied;
  return true;
}

// Selected wins over hot, and hot over plain; a colour of 0 draws nothing. The image is drawn over
// the fill. Without a list the default style is used.
void ListElement::PaintItemBackground(Painter& painter, const Rect& rect) {
  List* list = OwnerList();
  ListItemStyle style = list ? list->ItemStyle() : ListItemStyle{};
  if (selected_) {
    if (style.selected_bk_color) painter.FillRect(rect, style.selected_bk_color);
    if (!style.selected_image.empty()) painter.DrawImage(style.selected_image, rect);
  } else if (hot_) {
    if (style.hot_bk_color) painter.FillRect(rect, style.hot_bk_color);
    if (!style.hot_image.empty()) painter.DrawImage(style.hot_image, rect);
  } else if (style.bk_color) {
    painter.FillRect(rect, style.bk_color);
  }
}

namespace {

// Where an item's text goes: its rectangle less the list's text padding.
Rect TextArea(const Rect& rect, const ListItemStyle& style) {
  // Example: rect (0,0,100,24) with the default padding {4,0,4,0} gives (4,0,96,24).
  return Rect{rect.left + style.text_padding.left, rect.top + style.text_padding.top,
              rect.right - style.text_padding.right, rect.bottom - style.text_padding.bottom};
}

}  // namespace

// The default item height is only a start; List::AddItem replaces it with the list's "itemheight"
// while it is still the default.
ListLabelElement::ListLabelElement(std::string class_name) : Control(std::move(class_name)) {
  SetFocusPolicy(FocusPolicy::kClick);
  SetFixedHeight(ListItemStyle{}.item_height);
}

AttributeStatus ListLabelElement::SetAttr(const std::string& name, const std::string& value) {
  AttributeStatus status;
  if (HandleItemAttribute(name, value, &status)) return status;
  return Control::SetAttr(name, value);
}

void ListLabelElement::Paint(Painter& painter) {
  Rect rect = LocalRect();
  PaintBackground(painter);
  PaintItemBackground(painter, rect);
  List* list = OwnerList();
  ListItemStyle style = list ? list->ItemStyle() : ListItemStyle{};
  // The item's own colour is used unless it is 0, then the list's; a non-zero selected text colour
  // overrides both on the selected item.
  Color color = TextColor() ? TextColor() : style.text_color;
  if (IsSelected() && style.selected_text_color) color = style.selected_text_color;
  const Rect text_rect = TextArea(rect, style);
  // Markup is used when the list or the item asks for it, and is centred vertically like the plain
  // text.
  if (style.show_html || ShowHtml()) {
    MarkupStyle markup = TextStyle(color);
    markup.vcenter = true;
    painter.DrawMarkup(Text(), text_rect, markup);
  } else {
    painter.DrawText(Text(), text_rect, Font(), color, TextAlign());
  }
  PaintBorder(painter);
}

void ListTextElement::Paint(Painter& painter) {
  Rect rect = LocalRect();
  PaintBackground(painter);
  PaintItemBackground(painter, rect);
  List* list = OwnerList();
  ListItemStyle style = list ? list->ItemStyle() : ListItemStyle{};
  Color color = TextColor() ? TextColor() : style.text_color;
  const Rect text_rect = TextArea(rect, style);
  MarkupStyle markup = TextStyle(color);
  markup.vcenter = true;
  // The link areas are rebuilt on every paint, so hit tests and LinkTarget see the layout that was
  // last painted; before the first paint there are none.
  links_.clear();
  painter.DrawMarkup(Text(), text_rect, markup, &links_);
  PaintBorder(painter);
}

// A left release over a link raises "link" with that link's index and is consumed. The press
// before it has already selected the item through HandleMouse.
bool ListTextElement::OnMouse(const MouseEvent& event) {
  if (event.kind == MouseEvent::Kind::kRelease && event.button == MouseEvent::kLeft) {
    if (const LinkArea* link = LinkAt(links_, event.pos)) {
      Notify("link", link->index, 0);
      return true;
    }
  }
  return HandleMouse(event);
}

// Returns an empty string when no link painted last time has this index.
std::string ListTextElement::LinkTarget(int index) const {
  for (const LinkArea& link : links_) {
    if (link.index == index) return link.target;
  }
  return std::string();
}

ListContainerElement::ListContainerElement() : Container("ListContainerElement", LayoutKind::kHorizontal) {
  SetFocusPolicy(FocusPolicy::kClick);
  SetFixedHeight(ListItemStyle{}.item_height);
}

AttributeStatus ListContainerElement::SetAttr(const std::string& name, const std::string& value) {
  AttributeStatus status;
  if (HandleItemAttribute(name, value, &status)) return status;
  return Container::SetAttr(name, value);
}

// The item's selection and hover background goes between the control's own background and its
// border.
void ListContainerElement::Paint(Painter& painter) {
  PaintBackground(painter);
  PaintItemBackground(painter, LocalRect());
  PaintBorder(painter);
}

List::List() : Container("List", LayoutKind::kVertical) {
  EnableVScrollBar(true);
  // Tab reaches the list as a whole; the keys then move among its items.
  SetFocusPolicy(FocusPolicy::kTabAndClick);
}

// Anything that is not a ListElement is refused with nullptr, which AddChild turns into false.
// Example of the height rule: with list "itemheight" 30, an item still at 24 becomes 30 while one
// fixed at 40 keeps 40. The layout flag is read before the item is moved, and that selection
// raises no "itemselect".
Control* List::AddItem(std::unique_ptr<Control> item) {
  auto* element = dynamic_cast<ListElement*>(item.get());
  if (!element) return nullptr;
  if (style_.item_height != ListItemStyle{}.item_height &&
      item->FixedHeight() == ListItemStyle{}.item_height) {
    item->SetFixedHeight(style_.item_height);
  }
  bool select = element->IsSelectedInLayout();
  Control* added = Add(std::move(item));
  if (select) SelectItem(IndexOf(added), false);
  return added;
}

// Dropping the pointer makes CurSel return -1 and keeps SelectItem from touching the leaving item.
void List::ChildLeaving(Control& child) {
  if (&child == selected_) selected_ = nullptr;
}

// Out-of-range indexes fail. Choosing the current index succeeds without a notification. Otherwise
// the old item's flag is cleared, the new item is flagged and scrolled into view, and the new and
// old index are sent.
bool List::SelectItem(int index, bool notify) {
  if (index < -1 || index >= ItemCount()) return false;
  const int old = CurSel();
  if (index == old) return true;
  if (auto* previous = dynamic_cast<ListElement*>(selected_)) previous->SetSelectedFlag(false);
  selected_ = Item(index);
  if (auto* element = dynamic_cast<ListElement*>(Item(index))) {
    element->SetSelectedFlag(true);
    EnsureVisible(index);
  }
  if (notify) Notify("itemselect", index, old);
  return true;
}

// The code compares the item's Pos with 0 and the list's height. Example: height 100 and an item
// at 90..114 scrolls down by 14; an item at -10 scrolls up by 10.
void List::EnsureVisible(int index) {
  Control* item = Item(index);
  if (!item || !HasVScrollBar()) return;
  Rect r = item->Pos();
  int height = LocalRect().Height();
  if (r.top < 0)
    SetScrollPos(ScrollPos() + r.top);
  else if (r.bottom > height)
    SetScrollPos(ScrollPos() + r.bottom - height);
}

// With no selection (-1), Up and Down both land on item 0 through the clamps. Page size is the
// list height over the first item's height, less one, and at least 1. Example: 240/24 - 1 = 9.
// After the move the target item takes focus, so further keys come back through its HandleKey.
bool List::OnKey(const KeyEvent& event) {
  int count = ItemCount();
  if (count == 0) return false;
  const int current = CurSel();
  int target = current;
  switch (event.key) {
    case KeyEvent::Key::kUp:
      target = std::max(0, current - 1);
      break;
    case KeyEvent::Key::kDown:
      target = std::min(count - 1, current + 1);
      break;
    case KeyEvent::Key::kHome:
      target = 0;
      break;
    case KeyEvent::Key::kEnd:
      target = count - 1;
      break;
    case KeyEvent::Key::kPageUp:
    case KeyEvent::Key::kPageDown: {
      const Control* first = Item(0);
      // Falls back to 1 so an unlaid-out first item cannot cause a division by zero.
      const int item_height = first && first->Pos().Height() > 0 ? first->Pos().Height() : 1;
      const int page = std::max(1, Pos().Height() / item_height - 1);
      target = event.key == KeyEvent::Key::kPageUp ? std::max(0, current - page)
                                                   : std::min(count - 1, std::max(current, 0) + page);
      break;
    }
    case KeyEvent::Key::kReturn:
      if (selected_) selected_->Notify("itemactivate");
      return selected_ != nullptr;
    default:
      return false;
  }
  SelectItem(target);
  if (Control* item = Item(target)) item->SetFocus();
  return true;
}

// Each colour parses into its style slot and repaints; a bad value leaves the slot unchanged.
// "itemheight" only reaches items added afterwards, since AddItem is where heights are set.
AttributeStatus List::SetAttr(const std::string& name, const std::string& value) {
  auto color = [&](Color& slot) {
    auto c = ParseColor(value);
    if (!c) return AttributeStatus::kBadValue;
    slot = *c;
    Invalidate();
    return AttributeStatus::kApplied;
  };
  if (name == "itemtextcolor") return color(style_.text_color);
  if (name == "itemselectedtextcolor") return color(style_.selected_text_color);
  if (name == "itembkcolor") return color(style_.bk_color);
  if (name == "itemhotbkcolor") return color(style_.hot_bk_color);
  if (name == "itemselectedbkcolor") return color(style_.selected_bk_color);
  if (name == "itemselectedimage" || name == "itemhotimage") {
    (name == "itemselectedimage" ? style_.selected_image : style_.hot_image) = value;
    return AttributeStatus::kApplied;
  }
  if (name == "itemshowhtml") {
    auto v = ParseBool(value);
    if (!v) return AttributeStatus::kBadValue;
    style_.show_html = *v;
    return AttributeStatus::kApplied;
  }
  if (name == "itemtextpadding") {
    auto r = ParseRect(value);
    if (!r) return AttributeStatus::kBadValue;
    style_.text_padding = *r;
    return AttributeStatus::kApplied;
  }
  if (name == "itemheight") {
    auto v = ParseInt(value);
    if (!v || *v <= 0) return AttributeStatus::kBadValue;
    style_.item_height = *v;
    return AttributeStatus::kApplied;
  }
  // These names are accepted and have no effect.
  if (name == "itemfont" || name == "itemalign" || name == "header" || name == "itemlinecolor" ||
      name == "itemhottextcolor") {
    return AttributeStatus::kApplied;
  }
  return Container::SetAttr(name, value);
}

}  // namespace ui
