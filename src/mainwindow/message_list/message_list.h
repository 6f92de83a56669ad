#pragma once
// CMessageListUI: the list that shows one feed store ("Master" city feed or "Search" results),
// newest notice first. It is built for stores that are mostly empty: rows exist only for the
// slots it has painted (blank placeholders until their record arrives), the first paint of an
// empty slot asks the window for that slot's page ("getpagemsg"), and it scrolls in whole rows,
// so a store of a million slots paints as fast as one of a hundred.
//
// Rows (feed::CMessageElementUI) are plain objects painted by the list, not widgets, so the
// row-deletion thread may free them. The list hands mouse events to the painted row under the
// pointer. Notifications, all sent by the list (the rows are not controls):
//   "getpagemsg"   page (>= 2), 0         an empty slot of that page was painted
//   "itemselect"   new slot, previous slot the selection changed
//   "itemactivate" 0, 0                   a row was double-clicked or Return was pressed on it
//   "itemdblclick" 0, 0                   a row was double-clicked (right after "itemactivate")
// For the last two, ActivatedRow() is the row.
//
// Everything here runs on the user-interface thread; records arrive through the window's posted
// messages as std::unique_ptr and belong to the list from then on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/feed/feed_store.h"
#include "mainwindow/feed/message_element.h"
#include "mainwindow/feed/row_deleter.h"
#include "mainwindow/message_list/message_owner.h"
#include "ui/container.h"
#include "ui/vscroll_bar.h"

namespace message_list {

using feed::CMessageElementUI;

class CMessageListUI : public ui::Container, public IMessageOwnerUI {
 public:
  // The layout class name the window factory maps to this control.
  static constexpr std::string_view kLayoutClassName = "MessageListUI";

  // Starts the list's row-deletion thread.
  CMessageListUI();
  // Rows discarded by a reset go to `deleter`; without one they are destroyed at once.
  explicit CMessageListUI(std::unique_ptr<feed::RowDeleter> deleter);
  ~CMessageListUI() override;

  // --- the feed store ---
  // Discards every row (to the deletion thread), makes `announced` empty slots (negative: 0),
  // scrolls to the newest row and turns automatic scrolling on. The selection is kept.
  void Reset(int32_t announced);
  // A page notice: into slot N - line_num - 1, replacing what was there; a line outside the
  // store destroys the record and returns false.
  bool Place(std::unique_ptr<CMessageElementUI> record, int32_t line_num);
  bool Place(std::unique_ptr<CMessageElementUI> record);  // at the record's own LineNum
  // A live notice: the newest slot. With automatic scrolling off the rows being read stay put.
  // Past the live row cap the oldest rows go (their slots then read as outside the store).
  void Append(std::unique_ptr<CMessageElementUI> record);
  // Live notices that never reached the list under a flood: they and every older row are gone.
  void AppendGone(int64_t count);

  int32_t Announced() const { return store_.Announced(); }
  int32_t SlotCount() const { return store_.SlotCount(); }  // one past the newest slot
  int32_t FirstSlot() const { return store_.FirstSlot(); }
  int32_t RowCount() const { return store_.RowCount(); }  // the rows the list shows
  // Live notices kept past the announced ones (feed::kMaxLiveRowsPerList unless changed).
  void SetLiveRowCap(int32_t cap) { store_.SetLiveRowCap(cap); }
  // The row (its record) in the slot; null for an empty slot or outside the store.
  const CMessageElementUI* RowAt(int32_t slot) const { return store_.RowAt(slot); }
  const CMessageElementUI* RowAtDisplayRow(int32_t display_row) const;

  // --- display ---
  // Replaces the colours, font and selected-row image; repaints.
  void SetDisplaySettings(const DisplaySettings& settings);
  const DisplaySettings& Display() const { return display_; }
  // Replaces the highlighted words; repaints.
  void SetKeywords(std::vector<std::string> keywords);
  // Repaints when the setting changed.
  void SetShowTelephone(bool show);
  void SetShowPrefix(bool show);
  // 1: rows show only a six-character run of the telephone text; 0: the whole text.
  void SetTelephoneMode(int32_t mode);
  // Turning it on moves the view to the newest row; any change repaints.
  void SetAutomaticScrolling(bool on);
  bool AutomaticScrolling() const { return store_.View().automatic_scrolling; }

  // --- scrolling, in whole rows; each acts only while the scroll bar is shown ---
  void LineUp();
  void LineDown();
  void PageUp();    // by the rows painted last time
  void PageDown();  // by the rows painted last time
  void ScrollHome();
  void ScrollEnd();  // to the scroll range
  void SetScrollPosition(int32_t row);
  // The list has a scroll bar (the layout's vscrollbar="true" does the same).
  void EnableScrollBar(bool enable);
  // Display row (0 = newest) at the top, scroll range, rows drawn by the last paint, ...
  const feed::FeedView& View() const { return store_.View(); }

  // --- selection ---
  int32_t SelectedIndex() const { return selected_index_; }
  // The slot index of the selection survives a reset and the placing of a notice into its slot,
  // though the row now in that slot is not drawn selected until it is clicked.
  // The row in the selected slot, null when none is selected or the slot holds no row.
  const CMessageElementUI* SelectedRow() const { return store_.RowAt(selected_index_); }
  // The row of the latest "itemactivate" / "itemdblclick"; null once it is gone.
  const CMessageElementUI* ActivatedRow() const;
  // Changes the row of the latest activation in place (a window opened on it changes the record
  // it shares with the list) and repaints; false when that row is gone.
  bool UpdateActivatedRow(const std::function<void(CMessageElementUI&)>& change);

  // --- the last paint ---
  struct PaintedRow {
    int32_t slot;
    ui::Rect rect;  // in the control
  };
  // The rows the last paint drew, in display order.
  const std::vector<PaintedRow>& PaintedRows() const { return painted_; }
  // The slot of the first painted row containing the point, -1 for none.
  int32_t SlotAt(ui::Point point) const;

  // --- IMessageOwnerUI ---
  uint32_t MessageColor() const override { return display_.message_colour; }
  uint32_t KeywordColor() const override { return display_.keyword_colour; }
  uint32_t TelephoneColor() const override { return display_.telephone_colour; }
  uint32_t PrefixColor() const override { return display_.prefix_colour; }
  uint32_t TailColor() const override { return display_.tail_colour; }
  std::string FontFace() const override { return display_.font_face; }
  int32_t FontSize() const override { return display_.font_size; }
  std::string SelectedRowImage() const override { return display_.selected_row_image; }
  uint32_t SeparatorColor() const override { return display_.separator_colour; }
  // Selects the row in the slot and raises "itemselect" (new, previous); with take_focus the list
  // takes the focus and the row takes Return. True at once when the slot is the selected one
  // (also -1 with nothing selected). Otherwise the previous selection is cleared, and a negative
  // slot or a slot without a row fails without a notification.
  bool SelectRow(int32_t slot, bool take_focus) override;
  bool ShowTelephone() const override { return show_telephone_; }
  bool ShowPrefix() const override { return show_prefix_; }
  std::vector<std::string> Keywords() const override { return keywords_; }
  int32_t TelephoneMode() const override { return telephone_mode_; }

  // --- accessibility: the painted rows as list items with their text as painted ---
  ui::AccessibleRole Role() const override { return ui::AccessibleRole::kList; }
  std::string AccessibleName() const override { return NameWithoutText(); }
  // Only the painted rows are items, so the whole list's length is told here ("共100行").
  std::string AccessibleDescription() const override;
  int AccessibleItemCount() const override { return static_cast<int>(painted_.size()); }
  ui::AccessibleItem AccessibleItemAt(int index) const override;
  // What a double click on the row does.
  void ActivateAccessibleItem(int index) override;

  // --- ui::Control ---
  void Paint(ui::Painter& painter) override;
  void OnFocus(bool gained) override;
  bool OnMouse(const ui::MouseEvent& event) override;
  bool OnKey(const ui::KeyEvent& event) override;
  void OnResize() override;

 protected:
  // "sepheight" and "sepimm" are the list's own; "vscrollbar" gives it its row scroll bar.
  ui::AttributeStatus SetAttr(const std::string& name, const std::string& value) override;

 private:
  // The control less its insets; the client area is that less the scroll bar when it is shown.
  ui::Rect InsetArea();
  ui::Rect ClientArea();
  void LayoutScrollBar();
  void SyncScrollBar();
  void ScrollChanged();
  ui::Rect SeparatorBand() const;
  void RowMouse(int32_t slot, const ui::MouseEvent& event);
  void Activate(int32_t slot, bool double_click);

  feed::FeedStore store_;
  DisplaySettings display_;
  std::vector<std::string> keywords_;
  bool show_telephone_ = true;
  bool show_prefix_ = true;
  int32_t telephone_mode_ = 0;
  int32_t selected_index_ = -1;
  int32_t focused_slot_ = -1;    // the row that takes Return (the latest clicked or focused)
  int32_t activated_slot_ = -1;  // the row of the latest activation
  std::vector<PaintedRow> painted_;
  std::unique_ptr<ui::VScrollBar> scroll_bar_;
  bool placing_scroll_bar_ = false;
  int32_t separator_height_ = 0;
  bool separator_immediate_ = false;
  bool captured_ = false;  // a button went down in the separator band and is still held
};

// The window factory's entry: a new list for the layout class name "MessageListUI", null for
// every other name.
std::unique_ptr<ui::Control> CreateMessageListControl(const std::string& class_name);

}  // namespace message_list
