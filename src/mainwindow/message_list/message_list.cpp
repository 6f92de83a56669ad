/*
 * A list control that paints feed rows kept by a store and scrolls them through the store's view,
 * tracking the selected, focused and activated rows by slot. Rows arrive by line number through
 * Place and at the end through Append. Each change invalidates the control, and Reset, Append and
 * AppendGone also resync the scroll bar. Paint walks the rows from the view's first displayed row
 * and records each painted row's slot and rectangle in painted_. Hit-testing, arrow keys, focus by
 * Tab and the accessibility items all read that record, so they follow what was last drawn. After
 * drawing, Paint lays out the scroll bar and raises "getpagemsg" for the pages the painter asked
 * for.
 */
#include "mainwindow/message_list/message_list.h"

#include <algorithm>
#include <utility>

#include "mainwindow/feed/page_requests.h"
#include "mainwindow/feed/scroll_rules.h"
#include "mainwindow/message_list/row_painter.h"
#include "mainwindow/message_list/row_text.h"
#include "ui/markup.h"
#include "ui/painter.h"

namespace message_list {
namespace {

// A paint stops once fewer than this many pixels are left below the last row.
constexpr int kBottomSlack = 10;
// Drawn over the separator band while it holds the mouse, unless the "sepimm" attribute was set to
// true.
constexpr ui::Color kSeparatorBandColor = 0xAA000000;

// Keeps the low 24 bits and drops the top byte, e.g. 0xAA123456 becomes 0x123456.
uint32_t Rgb(uint32_t colour) {
  return colour & 0xFFFFFFu;
}

}  // namespace

// The default list builds its own row deleter; the other constructor takes one from outside.
CMessageListUI::CMessageListUI() : CMessageListUI(std::make_unique<feed::RowDeleter>()) {}

CMessageListUI::CMessageListUI(std::unique_ptr<feed::RowDeleter> deleter)
    : ui::Container("CMessageListUI"), store_(static_cast<IMessageOwnerUI*>(this), std::move(deleter)) {
  SetFocusPolicy(ui::FocusPolicy::kTabAndClick);
}

// The store (and with it the deletion thread) goes after the widget's children.
CMessageListUI::~CMessageListUI() = default;

// --- the feed store ---

void CMessageListUI::Reset(int32_t announced) {
  // The store's repaint request is taken and dropped here, because Invalidate below repaints the
  // list anyway; Place, Append and AppendGone do the same.
  store_.Reset(announced);
  store_.TakeRepaintRequest();
  // The rows are gone; what pointed at them by slot would now find others.
  painted_.clear();
  focused_slot_ = -1;
  activated_slot_ = -1;
  SyncScrollBar();
  Invalidate();
}

bool CMessageListUI::Place(std::unique_ptr<CMessageElementUI> record, int32_t line_num) {
  if (!record) return false;
  int64_t slot = int64_t{store_.Announced()} - line_num - 1;
  if (!store_.Place(std::move(record), line_num)) return false;
  // The row that was activated is gone.
  if (slot == activated_slot_) activated_slot_ = -1;
  store_.TakeRepaintRequest();
  Invalidate();
  return true;
}

bool CMessageListUI::Place(std::unique_ptr<CMessageElementUI> record) {
  if (!record) return false;
  // The line number is read before the record is moved away.
  int32_t line_num = record->LineNum;
  return Place(std::move(record), line_num);
}

void CMessageListUI::Append(std::unique_ptr<CMessageElementUI> record) {
  if (!record) return;
  store_.Append(std::move(record));
  store_.TakeRepaintRequest();
  SyncScrollBar();
  Invalidate();
}

void CMessageListUI::AppendGone(int64_t count) {
  // A count of zero or less changes nothing and repaints nothing.
  if (count <= 0) return;
  store_.AppendGone(count);
  store_.TakeRepaintRequest();
  SyncScrollBar();
  Invalidate();
}

const CMessageElementUI* CMessageListUI::RowAtDisplayRow(int32_t display_row) const {
  // Maps the display row to a slot first; a row not yet loaded gives whatever RowAt returns for
  // that slot.
  return store_.RowAt(store_.SlotOfDisplayRow(display_row));
}

// --- display ---

void CMessageListUI::SetDisplaySettings(const DisplaySettings& settings) {
  display_ = settings;
  // The colours are stored without their top byte, so the painter only ever sees the RGB part.
  for (uint32_t* colour : {&display_.message_colour, &display_.keyword_colour, &display_.telephone_colour,
                           &display_.prefix_colour, &display_.tail_colour, &display_.separator_colour}) {
    *colour = Rgb(*colour);
  }
  Invalidate();
}

void CMessageListUI::SetKeywords(std::vector<std::string> keywords) {
  keywords_ = std::move(keywords);
  Invalidate();
}

void CMessageListUI::SetShowTelephone(bool show) {
  // Repaints only when the value actually changes; the two setters below work the same way.
  if (std::exchange(show_telephone_, show) != show) Invalidate();
}

void CMessageListUI::SetShowPrefix(bool show) {
  if (std::exchange(show_prefix_, show) != show) Invalidate();
}

void CMessageListUI::SetTelephoneMode(int32_t mode) {
  if (std::exchange(telephone_mode_, mode) != mode) Invalidate();
}

void CMessageListUI::SetAutomaticScrolling(bool on) {
  // The view decides the new scroll state, and the bar and rows are then brought into line with
  // it.
  feed::SetAutomaticScrolling(store_.View(), on);
  SyncScrollBar();
  Invalidate();
}

// --- scrolling ---

void CMessageListUI::LineUp() {
  feed::LineUp(store_.View());
  ScrollChanged();
}

void CMessageListUI::LineDown() {
  feed::LineDown(store_.View());
  ScrollChanged();
}

void CMessageListUI::PageUp() {
  feed::PageUp(store_.View());
  ScrollChanged();
}

void CMessageListUI::PageDown() {
  feed::PageDown(store_.View());
  ScrollChanged();
}

void CMessageListUI::ScrollHome() {
  feed::ScrollHome(store_.View());
  ScrollChanged();
}

void CMessageListUI::ScrollEnd() {
  feed::ScrollEnd(store_.View());
  ScrollChanged();
}

void CMessageListUI::SetScrollPosition(int32_t row) {
  feed::SetScrollPosition(store_.View(), row);
  ScrollChanged();
}

// Every scrolling command ends here, so the bar's thumb follows keys, the wheel and the bar
// itself.
void CMessageListUI::ScrollChanged() {
  SyncScrollBar();
  Invalidate();
}

void CMessageListUI::EnableScrollBar(bool enable) {
  if (enable && !scroll_bar_) {
    scroll_bar_ = std::make_unique<ui::VScrollBar>(*this);
    // A user drag on the bar goes through SetScrollPosition, the same path as the keys.
    scroll_bar_->OnUserMove([this](int value) { SetScrollPosition(value); });
  } else if (!enable && scroll_bar_) {
    scroll_bar_.reset();
    // Without a bar, the view is reset so that the list shows again from row 0 with no scroll
    // range.
    feed::FeedView& view = store_.View();
    view.scroll_bar_visible = false;
    view.scroll_range = 0;
    view.scroll_position = 0;
    view.first_displayed_row = 0;
  }
  Invalidate();
}

void CMessageListUI::LayoutScrollBar() {
  // The flag guards against re-entry while the bar is being placed. SyncScrollBar shows the bar,
  // which can lead to a resize that calls back here.
  if (!scroll_bar_ || placing_scroll_bar_) return;
  placing_scroll_bar_ = true;
  feed::FeedView& view = store_.View();
  bool was_visible = view.scroll_bar_visible;
  feed::LayoutScrollBar(view, store_.RowCount());
  SyncScrollBar();
  placing_scroll_bar_ = false;
  // The client area changed width: the rows wrap differently.
  if (was_visible != view.scroll_bar_visible) Invalidate();
}

void CMessageListUI::SyncScrollBar() {
  if (!scroll_bar_) return;
  const feed::FeedView& view = store_.View();
  if (!view.scroll_bar_visible) {
    scroll_bar_->Hide();
    scroll_bar_->SetValue(0);
    return;
  }
  // The range is never negative. The page step is the number of rows last painted, at least 1, and
  // the line step is one row.
  scroll_bar_->SetMaximum(std::max(0, view.scroll_range));
  scroll_bar_->SetSteps(std::max(1, view.rows_painted), 1);
  scroll_bar_->SetValue(view.scroll_position);
  // At the right edge of the insets, beside the rows.
  ui::Rect area = InsetArea();
  scroll_bar_->Show(ui::Rect{area.right - ui::VScrollBar::kWidth, area.top, area.right, area.bottom});
}

// --- selection ---

const CMessageElementUI* CMessageListUI::ActivatedRow() const {
  return store_.RowAt(activated_slot_);
}

bool CMessageListUI::UpdateActivatedRow(const std::function<void(CMessageElementUI&)>& change) {
  CMessageElementUI* row = store_.RowAt(activated_slot_);
  if (row == nullptr) return false;
  change(*row);
  Invalidate();
  return true;
}

bool CMessageListUI::SelectRow(int32_t slot, bool take_focus) {
  if (slot == selected_index_) return true;
  int32_t previous = selected_index_;
  if (previous >= 0) {
    if (CMessageElementUI* old = store_.RowAt(previous)) old->SetSelected(false);
    selected_index_ = -1;
    Invalidate();
  }
  if (slot < 0) return false;
  CMessageElementUI* row = store_.RowAt(slot);
  if (!row) return false;
  selected_index_ = slot;
  row->SetSelected(true);
  Invalidate();
  if (take_focus) {
    focused_slot_ = slot;
    SetFocus();
  }
  Notify("itemselect", slot, previous);
  return true;
}

// --- painting ---

ui::Rect CMessageListUI::InsetArea() {
  ui::Rect local = LocalRect();
  const ui::Rect& inset = Params().inset;
  return ui::Rect{local.left + inset.left, local.top + inset.top, local.right - inset.right,
                  local.bottom - inset.bottom};
}

ui::Rect CMessageListUI::ClientArea() {
  ui::Rect area = InsetArea();
  // The bar's width is taken from the rows only while it is shown.
  if (scroll_bar_ && store_.View().scroll_bar_visible) area.right -= ui::VScrollBar::kWidth;
  return area;
}

void CMessageListUI::Paint(ui::Painter& painter) {
  PaintBackground(painter);
  feed::FeedView& view = store_.View();
  // The painted slots are kept so that a change in the rows shown can be noticed after drawing.
  std::vector<int32_t> slots_before;
  slots_before.reserve(painted_.size());
  for (const PaintedRow& p : painted_) slots_before.push_back(p.slot);
  painted_.clear();
  // These are recounted by the loop below, and the scroll-bar layout afterwards reads them.
  view.rows_painted = 0;
  view.more_rows_than_fit = false;
  ui::Rect client = ClientArea();
  feed::PaintPages pages(store_);
  if (store_.RowCount() > 0 && !client.Empty()) {
    ui::Painter::Clip clip(painter, client);
    int y = client.top;
    for (int32_t i = view.first_displayed_row; i < store_.RowCount(); ++i) {
      CMessageElementUI* row = pages.RowToPaint(i);
      // A row the pages cannot supply yet ends the paint; its page is requested at the end.
      if (!row) break;
      ui::Rect rect = PaintRow(painter, *row, *this, client.left, y, client.Width());
      painted_.push_back(PaintedRow{row->Position(), rect});
      y = rect.bottom;
      ++view.rows_painted;
      // Stops once fewer than kBottomSlack pixels remain. With client.bottom at 400, a row ending
      // at 391 stops the loop and marks that more rows exist than fit.
      if (y + kBottomSlack >= client.bottom) {
        view.more_rows_than_fit = true;
        break;
      }
    }
  }
  PaintBorder(painter);
  if (captured_ && !separator_immediate_) {
    ui::Rect band = SeparatorBand();
    if (!band.Empty()) painter.FillRect(band, kSeparatorBandColor);
  }
  // Laid out after drawing, because it depends on rows_painted and more_rows_than_fit as just
  // computed.
  LayoutScrollBar();
  if (!std::equal(slots_before.begin(), slots_before.end(), painted_.begin(), painted_.end(),
                  [](int32_t slot, const PaintedRow& p) { return slot == p.slot; })) {
    AccessibleItemsChanged();  // other rows in view: screen readers read them again
  }
  // Raised last: the window may change the list while handling them.
  std::vector<int32_t> requested = pages.Pages();
  // Each page the painter wanted is asked of the window, one notification per page.
  for (int32_t page : requested) Notify("getpagemsg", page, 0);
}

ui::Rect CMessageListUI::SeparatorBand() const {
  ui::Rect local = LocalRect();
  // A positive height makes a band along the bottom edge, and a negative one a band along the top.
  // With top 0, bottom 300 and height 8, the band is 292 to 300; with height -8 it is 0 to 8. Both
  // are clamped to the control.
  if (separator_height_ > 0) {
    return ui::Rect{local.left, std::max(local.top, local.bottom - separator_height_), local.right,
                    local.bottom};
  }
  if (separator_height_ < 0) {
    return ui::Rect{local.left, local.top, local.right,
                    std::min(local.bottom, local.top - separator_height_)};
  }
  // A height of zero has no band.
  return ui::Rect{};
}

void CMessageListUI::OnResize() {
  ui::Container::OnResize();
  LayoutScrollBar();
  SyncScrollBar();
  Invalidate();
}

// --- mouse and keys ---

int32_t CMessageListUI::SlotAt(ui::Point point) const {
  // Only rows from the last paint can be hit; a point outside all of them gives -1.
  for (const PaintedRow& painted : painted_) {
    if (painted.rect.Contains(point)) return painted.slot;
  }
  return -1;
}

bool CMessageListUI::OnMouse(const ui::MouseEvent& event) {
  using Kind = ui::MouseEvent::Kind;
  if (event.kind == Kind::kWheel) {
    // One wheel notch scrolls one line either way, whatever the size of the delta.
    if (event.wheel_delta > 0) LineUp();
    if (event.wheel_delta < 0) LineDown();
    return true;
  }
  // While the band holds the mouse, every event is swallowed until the release, so the rows see
  // nothing during the drag.
  if (separator_height_ != 0 && IsEnabled()) {
    bool in_band = SeparatorBand().Contains(event.pos);
    if (event.kind == Kind::kMove) {
      SetCursor(in_band || captured_ ? ui::CursorShape::kSizeVertical : ui::CursorShape::kDefault);
    }
    if (event.kind == Kind::kPress && event.button == ui::MouseEvent::kLeft && in_band) {
      captured_ = true;
      Invalidate();
      return true;
    }
    if (event.kind == Kind::kRelease && captured_) {
      captured_ = false;
      Invalidate();
      return true;
    }
    if (captured_) return true;
  }
  if (event.kind == Kind::kPress || event.kind == Kind::kRelease || event.kind == Kind::kDoubleClick ||
      event.kind == Kind::kMove) {
    int32_t slot = SlotAt(event.pos);
    // A slot whose row has been dropped since the last paint falls through to the container.
    if (slot >= 0 && store_.RowAt(slot)) {
      RowMouse(slot, event);
      return true;
    }
  }
  return ui::Container::OnMouse(event);
}

void CMessageListUI::RowMouse(int32_t slot, const ui::MouseEvent& event) {
  CMessageElementUI* row = store_.RowAt(slot);
  if (event.kind == ui::MouseEvent::Kind::kPress &&
      (event.button == ui::MouseEvent::kLeft || event.button == ui::MouseEvent::kRight)) {
    // Both the left and the right button move the keyed row; only a left double click activates.
    focused_slot_ = slot;
    if (!row->Selected()) {
      row->SetSelected(true);
      SelectRow(slot, false);
      Invalidate();
    }
  } else if (event.kind == ui::MouseEvent::Kind::kDoubleClick && event.button == ui::MouseEvent::kLeft) {
    Activate(slot, true);
  }
}

std::string CMessageListUI::AccessibleDescription() const {
  // Counts every slot in the store, not only the rows in view.
  return "共" + std::to_string(SlotCount()) + "行";
}

ui::AccessibleItem CMessageListUI::AccessibleItemAt(int index) const {
  // Items are the rows as last painted; an index outside them gives an empty item.
  if (index < 0 || index >= static_cast<int>(painted_.size())) return {};
  const PaintedRow& painted = painted_[static_cast<size_t>(index)];
  const CMessageElementUI* row = store_.RowAt(painted.slot);
  if (!row) return {};
  return ui::AccessibleItem{ui::MarkupToPlainText(ComposeRowText(*row, *this)), painted.rect, row->Selected(),
                            painted.slot == focused_slot_};
}

void CMessageListUI::ActivateAccessibleItem(int index) {
  if (index < 0 || index >= static_cast<int>(painted_.size()) || !IsEnabled()) return;
  const int32_t slot = painted_[static_cast<size_t>(index)].slot;
  // A row that can no longer be selected is not activated either.
  if (!SelectRow(slot, true)) return;
  Activate(slot, true);
}

void CMessageListUI::Activate(int32_t slot, bool double_click) {
  // Recorded before notifying, because the detail window reads ActivatedRow while it handles
  // "itemactivate".
  activated_slot_ = slot;
  Notify("itemactivate");
  // The window may have reset the list while handling the first notification.
  if (double_click && activated_slot_ == slot) Notify("itemdblclick");
}

bool CMessageListUI::OnKey(const ui::KeyEvent& event) {
  using Key = ui::KeyEvent::Key;
  if (!IsEnabled()) return false;
  if (event.key == Key::kReturn) {
    // Return with no keyed row is left to the container.
    if (!store_.RowAt(focused_slot_)) return false;
    // Return does what a double click does, so that a notice opens from the keyboard alone.
    Activate(focused_slot_, true);
    return true;
  }
  // The rows as shown, top to bottom; the keyed row moves among them and the list scrolls at
  // their ends, as it does for the wheel.
  const auto shown_at = [&]() -> int {
    for (size_t i = 0; i < painted_.size(); ++i) {
      if (painted_[i].slot == focused_slot_) return static_cast<int>(i);
    }
    return -1;
  };
  switch (event.key) {
    case Key::kUp:
    case Key::kDown: {
      const int at = shown_at();
      // A keyed row that is out of view restarts at the top row shown. Moving past either end
      // scrolls one line instead: with 5 rows shown and the keyed row at index 4, Down scrolls.
      const int next = at < 0 ? 0 : at + (event.key == Key::kUp ? -1 : 1);
      if (next < 0) {
        LineUp();
      } else if (next >= static_cast<int>(painted_.size())) {
        LineDown();
      } else {
        focused_slot_ = painted_[static_cast<size_t>(next)].slot;
        SelectRow(focused_slot_, true);
      }
      return true;
    }
    case Key::kPageUp:
      PageUp();
      return true;
    case Key::kPageDown:
      PageDown();
      return true;
    case Key::kHome:
      ScrollHome();
      return true;
    case Key::kEnd:
      ScrollEnd();
      return true;
    default:
      return false;
  }
}

void CMessageListUI::OnFocus(bool gained) {
  ui::Container::OnFocus(gained);
  // Reached by Tab: the top row shown takes the keys, so that Return opens something at once.
  if (gained && !store_.RowAt(focused_slot_) && !painted_.empty()) focused_slot_ = painted_.front().slot;
  Invalidate();
}

// --- attributes ---

ui::AttributeStatus CMessageListUI::SetAttr(const std::string& name, const std::string& value) {
  if (name == "sepheight") {
    std::optional<int> height = ui::ParseInt(value);
    // A value that is not a number is refused, and the old height stays.
    if (!height) return ui::AttributeStatus::kBadValue;
    separator_height_ = *height;
    // The band changes the cursor, which needs the pointer's moves.
    SetMouseTracking(separator_height_ != 0 && IsEnabled());
    Invalidate();
    return ui::AttributeStatus::kApplied;
  }
  if (name == "sepimm") {
    // Any value other than exactly "true" turns the setting off.
    separator_immediate_ = value == "true";
    return ui::AttributeStatus::kApplied;
  }
  if (name == "vscrollbar") {
    std::optional<bool> enable = ui::ParseBool(value);
    if (!enable) return ui::AttributeStatus::kBadValue;
    EnableScrollBar(*enable);
    return ui::AttributeStatus::kApplied;
  }
  // Other attributes go to the container.
  return ui::Container::SetAttr(name, value);
}

std::unique_ptr<ui::Control> CreateMessageListControl(const std::string& class_name) {
  // The layout asks for each class by name; any other name gives nullptr.
  if (class_name != CMessageListUI::kLayoutClassName) return nullptr;
  return std::make_unique<CMessageListUI>();
}

}  // namespace message_list
