#pragma once
// ui::Control: one node of a window's control tree, found by name. Controls painted by the
// toolkit (and the system's own controls) override Paint and the input hooks; the toolkit's
// native ones (edits, combos) wrap an input widget of the platform. Nothing here is Qt: the
// widget behind a control is the toolkit's business (see ui/hosted_widget.h for the one way to
// show a Qt component in a window).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/accessible.h"
#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/layout_engine.h"
#include "ui/markup.h"

class QWidget;
class QTimer;

namespace ui {

class Container;
class Painter;
class Window;
class Edit;
class RichEdit;
class Combo;
class Slider;
class ScrollBar;
class MenuItem;

namespace detail {
struct NativeAccess;
}

struct MouseEvent {
  enum class Kind { kPress, kRelease, kDoubleClick, kMove, kEnter, kLeave, kWheel };
  enum Button { kNone = 0, kLeft = 1, kRight = 2, kMiddle = 4 };
  Kind kind = Kind::kMove;
  Point pos;  // in the control
  int button = kNone;
  int wheel_delta = 0;  // positive: away from the user
};

struct KeyEvent {
  enum class Key { kReturn, kEscape, kUp, kDown, kHome, kEnd, kPageUp, kPageDown, kSpace, kOther };
  Key key = Key::kOther;
  std::string text;
};

enum class AttributeStatus { kApplied, kUnknown, kBadValue };

// The pointer's look over a control.
enum class CursorShape { kDefault, kPointingHand, kSizeVertical, kSizeHorizontal };

// How a control takes the keyboard focus.
enum class FocusPolicy { kNone, kClick, kTabAndClick };

class Control {
 public:
  // A control painted by the toolkit (Paint and the input hooks).
  explicit Control(std::string class_name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& ClassName() const { return class_name_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  virtual std::string Text() const { return text_; }
  virtual void SetText(const std::string& text);

  bool IsVisible() const { return layout_.visible; }
  virtual void SetVisible(bool visible);
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }
  const std::string& ToolTip() const { return tooltip_; }
  void SetToolTip(const std::string& tooltip);

  // Any layout attribute by name and value text. False when the name is unknown or the value
  // cannot be read.
  bool SetAttribute(const std::string& name, const std::string& value) {
    return ApplyAttribute(name, value) == AttributeStatus::kApplied;
  }
  AttributeStatus ApplyAttribute(const std::string& name, const std::string& value);
  // The last value given to the attribute (empty when never set).
  std::string Attribute(const std::string& name) const;

  int FixedWidth() const { return layout_.fixed_width; }
  void SetFixedWidth(int width);
  int FixedHeight() const { return layout_.fixed_height; }
  void SetFixedHeight(int height);
  const LayoutItem& LayoutInfo() const { return layout_; }
  // Position in the parent control, as last laid out.
  Rect Pos() const;
  // The control's rectangle on the screen (for windows placed next to a control).
  Rect ScreenRect() const;

  Color BkColor() const { return bk_color_; }
  Color TextColor() const { return text_color_; }
  void SetTextColor(Color color);
  FontSpec Font() const;

  void SetFocus();
  bool HasFocus() const;

  // The pointer's look over the control (kDefault: the look of its parent).
  void SetCursor(CursorShape shape);
  // Pointer moves reach OnMouse while no button is held too (off by default).
  void SetMouseTracking(bool on);
  void SetFocusPolicy(FocusPolicy policy);

  // Control timers: every tick calls OnTimer with the id (by default a "timer" notification).
  void SetTimer(int id, int interval_ms);
  void KillTimer(int id);
  // Runs the task from the event loop once the current event has been handled; dropped when the
  // control goes first. For work that may delete the control (a close button removing its tab).
  void RunLater(std::function<void()> task);

  Window* GetWindow() const { return window_; }
  Container* Parent() const { return parent_; }
  // This control or a descendant with the name.
  virtual Control* FindControl(std::string_view name);

  void Invalidate();
  // Raises a notification of this control at its window (nothing when it has none).
  void Notify(const std::string& type, int64_t wparam = 0, int64_t lparam = 0);

  // --- Accessibility (screen readers and UI automation) ---
  virtual AccessibleRole Role() const { return AccessibleRole::kPane; }
  // The visible text without markup; else (also when the text is only a symbol such as "×") the
  // tooltip; else the label beside it; else the control's name.
  virtual std::string AccessibleName() const;
  // The name of a control without visible text of its own (an edit, a list, a combo box): the
  // label the user sees beside it, else its tooltip, else the control's name.
  std::string NameWithoutText() const;
  // The text of the label just before this control among the visible controls of its parent
  // ("帐号" before the account edit); empty when that control is not a label with words.
  std::string LabelBeside() const;
  // What a screen reader says after the name: the tooltip, unless the control has more to tell.
  virtual std::string AccessibleDescription() const { return tooltip_; }
  // Checked (check box, radio button) or selected (page tab, list item).
  virtual bool IsChecked() const { return false; }
  // What a click does (press, toggle, activate); false when a click does nothing.
  virtual bool DoDefaultAction() { return false; }
  // Rows the control paints itself, exposed as list items; activating one does what a double
  // click on it does.
  virtual int AccessibleItemCount() const { return 0; }
  virtual AccessibleItem AccessibleItemAt(int /*index*/) const { return {}; }
  virtual void ActivateAccessibleItem(int /*index*/) {}
  // Tells assistive technology that the rows changed (count or texts).
  void AccessibleItemsChanged();

  // Toolkit internals: attaching to a window and a parent.
  virtual void AttachTo(Window* window, Container* parent);
  // Takes a child given in the layout; false when this control has no children.
  virtual bool AddChild(std::unique_ptr<Control> child);

  // Called by the widget of a painted control.
  virtual void Paint(Painter& painter);
  virtual bool OnMouse(const MouseEvent& event);
  virtual bool OnKey(const KeyEvent& event);
  virtual void OnResize() {}
  // Focus changes; editors raise "setfocus" and "killfocus".
  virtual void OnFocus(bool gained);
  // A tick of a control timer; raises "timer" with the id as first argument at the window.
  virtual void OnTimer(int id);

 protected:
  virtual AttributeStatus SetAttr(const std::string& name, const std::string& value);
  // Parent re-arranges after size or visibility changes.
  void RelayoutParent();

  void PaintBackground(Painter& painter);
  void PaintBorder(Painter& painter);
  // The local rectangle of the control.
  Rect LocalRect() const;
  // The rectangle minus the text padding.
  Rect TextRect() const;
  // The image-attribute string of a state ("bkimage", "normalimage", ...) or empty.
  const std::string& Image(const std::string& key) const;
  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }
  void SetHot(bool hot) { hot_ = hot; }
  void SetPushed(bool pushed) { pushed_ = pushed; }
  unsigned TextAlign() const { return align_; }
  bool ShowHtml() const { return show_html_; }
  Color HotTextColor() const { return hot_text_color_; }
  Color DisabledTextColor() const { return disabled_text_color_; }
  MarkupStyle TextStyle(Color color) const;

 private:
  // The toolkit's native controls and the Qt host: a control around a widget made elsewhere
  // (taken over; nullptr for controls without one, or to set it once the control exists).
  friend class Edit;
  friend class RichEdit;
  friend class Combo;
  friend class Slider;
  friend class ScrollBar;
  friend class MenuItem;
  friend struct detail::NativeAccess;
  Control(std::string class_name, QWidget* native);

  std::string class_name_;
  std::string name_;
  std::string text_;
  std::string tooltip_;
  int64_t tag_ = 0;
  bool enabled_ = true;
  bool hot_ = false;
  bool pushed_ = false;
  bool show_html_ = false;
  unsigned align_ = 4;  // vertically centred, left
  LayoutItem layout_;
  Color bk_color_ = 0;
  Color border_color_ = 0;
  int border_size_ = 0;
  Color text_color_ = 0;
  Color hot_text_color_ = 0;
  Color disabled_text_color_ = 0;
  Rect text_padding_;
  int font_id_ = -1;
  std::map<std::string, std::string> attributes_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // RunLater tasks hold it weakly
  Window* window_ = nullptr;
  Container* parent_ = nullptr;
  QWidget* widget_ = nullptr;
};

}  // namespace ui
