/*
 * Wraps a native combo box. Each item's 64-bit tag is stored as its Qt item data. current_ mirrors
 * the combo's current index and is updated from the index-changed signal. quiet_ is raised around
 * changes made in code so that the signal does not raise "itemselect". The popup reads drop_width_
 * through a pointer each time it opens.
 */
#include "ui/controls/combo.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "ui/controls/list.h"
#include "ui/fonts_internal.h"
#include "ui/native_internal.h"

namespace ui {
namespace {

class ComboWidget : public QComboBox {
 public:
  // The widget keeps a pointer to Combo's drop_width_, so a later "dropboxsize" takes effect at
  // the next popup.
  ComboWidget(Control* control, const int* drop_width) : control_(control), drop_width_(drop_width) {}

 protected:
  void showPopup() override {
    // A narrow drop-down button still opens a list wide enough to read.
    if (*drop_width_ > 0) view()->setMinimumWidth(*drop_width_);
    QComboBox::showPopup();
  }
  void focusInEvent(QFocusEvent* e) override {
    QComboBox::focusInEvent(e);
    control_->Notify("setfocus");
  }
  void focusOutEvent(QFocusEvent* e) override {
    QComboBox::focusOutEvent(e);
    control_->Notify("killfocus");
  }

 private:
  Control* control_;
  const int* drop_width_;
};

}  // namespace

Combo::Combo() : Control("Combo", nullptr) {
  auto* widget = new ComboWidget(this, &drop_width_);
  combo_ = widget;
  detail::NativeAccess::SetWidget(*this, widget);
  // current_ is updated even when quiet, so CurSel stays in step. The notification carries the new
  // index, then the old one.
  QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int index) {
    int old = current_;
    current_ = index;
    if (!quiet_ && index != old) Notify("itemselect", index, old);
  });
}

int Combo::Count() const {
  return combo_->count();
}

int Combo::AddItem(const std::string& text, int64_t tag) {
  // Adding to an empty combo makes the new item current, which fires the signal. Kept quiet, so
  // for example the first AddItem selects index 0, returns 0 and raises nothing.
  quiet_ = true;
  combo_->addItem(QString::fromStdString(text), QVariant::fromValue<qlonglong>(tag));
  current_ = combo_->currentIndex();
  quiet_ = false;
  return combo_->count() - 1;
}

bool Combo::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return false;
  // Removing the current item moves the selection silently.
  quiet_ = true;
  combo_->removeItem(index);
  current_ = combo_->currentIndex();
  quiet_ = false;
  return true;
}

void Combo::RemoveAll() {
  quiet_ = true;
  combo_->clear();
  current_ = -1;
  quiet_ = false;
}

std::string Combo::ItemText(int index) const {
  // For an index out of range Qt gives an empty text, and an invalid item data that reads as tag
  // 0.
  return combo_->itemText(index).toStdString();
}

int64_t Combo::ItemTag(int index) const {
  return combo_->itemData(index).toLongLong();
}

void Combo::SetItemTag(int index, int64_t tag) {
  if (index >= 0 && index < Count()) combo_->setItemData(index, QVariant::fromValue<qlonglong>(tag));
}

bool Combo::SelectItem(int index, bool notify) {
  // An index of -1 is allowed and clears the selection. Selecting the item already current raises
  // nothing.
  if (index < -1 || index >= Count()) return false;
  quiet_ = !notify;
  combo_->setCurrentIndex(index);
  quiet_ = false;
  return true;
}

std::string Combo::Text() const {
  return combo_->currentText().toStdString();
}

void Combo::SetText(const std::string& text) {
  int index = combo_->findText(QString::fromStdString(text));
  // Text that matches no item is ignored. A match is selected without notification.
  if (index >= 0) SelectItem(index, false);
}

void Combo::AttachTo(Window* window, Container* parent) {
  Control::AttachTo(window, parent);
  combo_->setFont(QtFont(Font()));
}

// Only list elements are taken. Their text and tag become an item and the element itself is
// dropped at return. Any other child returns false.
bool Combo::AddChild(std::unique_ptr<Control> child) {
  auto* element = dynamic_cast<ListElement*>(child.get());
  if (!element) return false;
  AddItem(element->AsControl()->Text(), element->AsControl()->Tag());
  if (element->IsSelectedInLayout()) SelectItem(Count() - 1, false);
  return true;
}

AttributeStatus Combo::SetAttr(const std::string& name, const std::string& value) {
  // Only the width of the size is used.
  if (name == "dropboxsize") {
    auto s = ParseSize(value);
    if (!s) return AttributeStatus::kBadValue;
    drop_width_ = s->width;
    return AttributeStatus::kApplied;
  }
  if (name == "selectedid") {
    auto v = ParseInt(value);
    if (!v) return AttributeStatus::kBadValue;
    SelectItem(*v, false);
    return AttributeStatus::kApplied;
  }
  // List styling attributes are accepted and ignored, so layouts that set them still load.
  if (name == "textpadding" || name == "itemtextcolor" || name == "itemfont" || name == "itemalign" ||
      name == "vscrollbar" || name == "itemshowhtml" || name == "itemselectedbkcolor" ||
      name == "itemhotbkcolor") {
    return AttributeStatus::kApplied;
  }
  if (name == "text") {
    SetText(value);
    return AttributeStatus::kApplied;
  }
  return Control::SetAttr(name, value);
}

}  // namespace ui
