/*
 * Runs the popup notice window: it creates the window, hands the timing to PopupMotion, and
 * applies the moves, opacity changes and close that each run reports. A single toolkit timer on
 * the root control is rearmed each time for the motion's next due tick. Notices register
 * themselves in a process-wide list from construction to destruction, which lets CloseAll reach
 * every one of them. A notice deletes itself, either in Show when creation fails or in
 * FinalRelease.
 */
#include "mainwindow/popups/popup_dialog.h"

#include <algorithm>

#include "mainwindow/popups/link_opener.h"
#include "ui/controls/label.h"
#include "ui/desktop.h"

namespace popups {
namespace {

constexpr const char* kNoticeTitle = "通知";
// The message area is the window less the title band and the margins of the layout.
constexpr int kMessageHeightReserve = 60;
// The timer on the root control that runs the steps of rise, wait and fade when they are due.
constexpr int kTickTimerId = 1;

// A function-local static, so the list exists before the first notice registers; the order of
// registration is the order OpenNotices reports.
std::vector<PopupDialog*>& LiveNotices() {
  static std::vector<PopupDialog*> notices;
  return notices;
}

}  // namespace

PopupDialog::PopupDialog(const platform::Clock& clock) : clock_(clock) {
  // The notice stays in the list until its destructor removes it, whichever path deletes it.
  LiveNotices().push_back(this);
}

PopupDialog::~PopupDialog() {
  auto& live = LiveNotices();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void PopupDialog::SetText(const std::string& title, const std::string& message) {
  title_ = title;
  message_ = message;
}

void PopupDialog::SetSize(int width, int height) {
  requested_width_ = width;
  requested_height_ = height;
}

bool PopupDialog::Show(ui::Window* owner, bool auto_close, uint32_t delay_seconds) {
  ui::WindowOptions options;
  options.title = kNoticeTitle;
  // A small top-most window without a frame (the layout's caption band drags it) that stays out
  // of the task bar, in front of its owner.
  options.tool_window = true;
  // On failure the notice deletes itself, so the caller must not touch it after a false return.
  if (!Create(owner, options)) {
    delete this;
    return false;
  }
  SetWindowAlpha(kRestingAlpha);
  // The resize happens before motion_.Start reads WindowRect, so the start position and the rise
  // height use the requested size.
  if (requested_width_ != 0 && requested_height_ != 0) Resize(requested_width_, requested_height_);

  // The motion places the window just below the work area's bottom edge; it is moved there before
  // it is shown, so it first appears off screen.
  motion_.Start(clock_.TickMs(), WorkArea(), WindowRect(), auto_close, delay_seconds);
  Move(ui::Point{motion_.Rect().left, motion_.Rect().top});
  ui::Window::Show();
  ScheduleNextTick();
  return true;
}

ui::Rect PopupDialog::WindowRect() const {
  return FrameRect();
}

ui::Rect PopupDialog::WorkArea() const {
  return ScreenWorkArea();
}

int PopupDialog::WindowAlpha() const {
  return alpha_;
}

void PopupDialog::SetWindowAlpha(int alpha) {
  alpha_ = alpha;
  SetOpacity(alpha / 255.0);
}

void PopupDialog::Pump() {
  if (!IsCreated() || motion_.Closed()) return;
  const auto pointer_inside = [this] {
    ui::Rect r = WindowRect();
    // The probe and the real pointer are both checked against this rectangle, widened by
    // kPointerMargin on every side.
    ui::Rect enlarged{r.left - kPointerMargin, r.top - kPointerMargin, r.right + kPointerMargin,
                      r.bottom + kPointerMargin};
    if (pointer_probe_) return pointer_probe_(enlarged);
    return enlarged.Contains(ui::PointerPosition());
  };
  Apply(motion_.Run(
      clock_.TickMs(), [this] { return WorkArea(); }, pointer_inside));
}

void PopupDialog::OnPointerMoved() {
  if (!IsCreated()) return;
  Apply(motion_.PointerEntered(clock_.TickMs()));
}

void PopupDialog::Apply(const PopupMotion::Effects& effects) {
  if (effects.move) Move(ui::Point{motion_.Rect().left, motion_.Rect().top});
  if (effects.alpha) SetWindowAlpha(motion_.Alpha());
  if (effects.close) {
    // The timer is stopped and the method returns before rescheduling, so no tick arrives after
    // the close.
    StopTicks();
    Close(1);
    return;
  }
  ScheduleNextTick();
}

void PopupDialog::ScheduleNextTick() {
  if (!Root()) return;
  std::optional<uint32_t> due = motion_.NextDue();
  if (!due || !IsCreated()) {
    StopTicks();
    return;
  }
  // The signed difference turns a due time already past into a negative wait, which is clamped to
  // 0. Example: due 1010 at tick 1013 gives -3, so the timer fires at once.
  const int32_t wait = static_cast<int32_t>(*due - clock_.TickMs());
  Root()->SetTimer(kTickTimerId, std::max(0, wait));
}

void PopupDialog::StopTicks() {
  if (Root()) Root()->KillTimer(kTickTimerId);
}

void PopupDialog::Notify(const ui::Notification& n) {
  // windowinit fills the texts, and only a timer from the root control counts as a motion tick.
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "timer" && n.wparam == kTickTimerId && n.sender && n.sender == Root()) {
    // One step each time: Pump schedules the next.
    StopTicks();
    Pump();
  } else if (n.type == "click" && n.sender && n.sender->Name() == "closebtn") {
    // The close button marks the motion closed first, so any Pump still pending returns at once.
    motion_.Stop();
    StopTicks();
    Close(1);
  } else if (n.type == "link" && n.sender) {
    if (auto* label = dynamic_cast<ui::Label*>(n.sender)) {
      // The notification's wparam picks which link of the label was clicked; a target that comes
      // back empty opens nothing.
      const std::string target = label->LinkTarget(static_cast<int>(n.wparam));
      if (!target.empty()) OpenLink(target);
    }
  }
}

void PopupDialog::OnInit() {
  if (auto* title = FindControl("lblTitle")) title->SetText(title_);
  if (auto* message = FindControl("txtMessage")) {
    message->SetText(message_);
    // Example: a 200-pixel window gives the message 140 pixels; a window under 60 pixels gives 0.
    message->SetFixedHeight(std::max(0, WindowRect().Height() - kMessageHeightReserve));
  }
}

bool PopupDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    motion_.Stop();
    StopTicks();
    Close(1);
    return true;
  }
  // Escape leaves the notice open.
  return key.key == ui::KeyEvent::Key::kEscape;
}

void PopupDialog::FinalRelease() {
  delete this;
}

std::vector<PopupDialog*> PopupDialog::OpenNotices() {
  return LiveNotices();
}

void PopupDialog::CloseAll() {
  // Iterates over a copy because each close deletes a notice, and the destructor then edits the
  // live list; the find skips notices already gone.
  const std::vector<PopupDialog*> notices = LiveNotices();
  for (PopupDialog* notice : notices) {
    auto& live = LiveNotices();
    if (std::find(live.begin(), live.end(), notice) == live.end()) continue;
    if (notice->IsCreated()) {
      notice->CloseNow(1);  // releases it
    } else {
      // With no native window nothing would release it, so it is deleted here directly.
      delete notice;
    }
  }
}

PopupDialog* ShowPopupNotice(ui::Window* owner, const std::string& title, const std::string& message,
                             bool auto_close, uint32_t delay_seconds, int width, int height) {
  auto* notice = new PopupDialog();
  notice->SetText(title, message);
  notice->SetSize(width, height);
  // When Show fails the notice has already deleted itself, so only nullptr is returned.
  if (!notice->Show(owner, auto_close, delay_seconds)) return nullptr;
  return notice;
}

}  // namespace popups
