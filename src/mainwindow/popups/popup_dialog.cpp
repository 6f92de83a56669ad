#include "mainwindow/popups/popup_dialog.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "mainwindow/popups/link_opener.h"
#include "ui/controls/label.h"

namespace popups {
namespace {

constexpr const char* kNoticeTitle = "通知";
// The message area is the window less the title band and the margins of the layout.
constexpr int kMessageHeightReserve = 60;

std::vector<PopupDialog*>& LiveNotices() {
  static std::vector<PopupDialog*> notices;
  return notices;
}

ui::Rect ToRect(const QRect& r) {
  return ui::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// Pointer entries over the native window reach the notice through this filter.
class PopupDialog::NativeHooks : public QObject {
 public:
  explicit NativeHooks(PopupDialog& popup) : popup_(popup) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
      case QEvent::HoverMove:
        popup_.OnPointerMoved();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  PopupDialog& popup_;
};

PopupDialog::PopupDialog(const platform::Clock& clock) : clock_(clock) {
  LiveNotices().push_back(this);
}

PopupDialog::~PopupDialog() {
  if (tick_timer_) tick_timer_->stop();
  if (hooks_ && Widget()) Widget()->removeEventFilter(hooks_.get());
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
  if (!Create(owner, options)) {
    delete this;
    return false;
  }
  QWidget* widget = Widget();
  // A small top-most window without a frame (the layout's caption band drags it) that stays out
  // of the task bar.
  widget->setWindowFlags((widget->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint |
                         Qt::WindowStaysOnTopHint);
  widget->setWindowTitle(QString::fromUtf8(kNoticeTitle));
  if (owner && owner->Widget()) {
    widget->winId();
    if (widget->windowHandle() && owner->Widget()->windowHandle()) {
      widget->windowHandle()->setTransientParent(owner->Widget()->windowHandle());
    }
  }
  SetWindowAlpha(kRestingAlpha);
  if (requested_width_ != 0 && requested_height_ != 0) Resize(requested_width_, requested_height_);

  hooks_ = std::make_unique<NativeHooks>(*this);
  widget->installEventFilter(hooks_.get());
  tick_timer_ = std::make_unique<QTimer>();
  tick_timer_->setSingleShot(true);
  tick_timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(tick_timer_.get(), &QTimer::timeout, [this] { Pump(); });

  motion_.Start(clock_.TickMs(), WorkArea(), WindowRect(), auto_close, delay_seconds);
  widget->move(motion_.Rect().left, motion_.Rect().top);
  ui::Window::Show();
  ScheduleNextTick();
  return true;
}

ui::Rect PopupDialog::WindowRect() const {
  QWidget* widget = Widget();
  return widget ? ToRect(widget->frameGeometry()) : ui::Rect{};
}

ui::Rect PopupDialog::WorkArea() const {
  QScreen* screen = Widget() ? Widget()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? ToRect(screen->availableGeometry()) : ui::Rect{};
}

int PopupDialog::WindowAlpha() const {
  return alpha_;
}

void PopupDialog::SetWindowAlpha(int alpha) {
  alpha_ = alpha;
  if (Widget()) Widget()->setWindowOpacity(alpha / 255.0);
}

void PopupDialog::Pump() {
  if (!IsCreated() || motion_.Closed()) return;
  const auto pointer_inside = [this] {
    ui::Rect r = WindowRect();
    ui::Rect enlarged{r.left - kPointerMargin, r.top - kPointerMargin, r.right + kPointerMargin,
                      r.bottom + kPointerMargin};
    if (pointer_probe_) return pointer_probe_(enlarged);
    const QPoint p = QCursor::pos();
    return enlarged.Contains(ui::Point{p.x(), p.y()});
  };
  Apply(motion_.Run(
      clock_.TickMs(), [this] { return WorkArea(); }, pointer_inside));
}

void PopupDialog::OnPointerMoved() {
  if (!IsCreated()) return;
  Apply(motion_.PointerEntered(clock_.TickMs()));
}

void PopupDialog::Apply(const PopupMotion::Effects& effects) {
  if (effects.move && Widget()) Widget()->move(motion_.Rect().left, motion_.Rect().top);
  if (effects.alpha) SetWindowAlpha(motion_.Alpha());
  if (effects.close) {
    if (tick_timer_) tick_timer_->stop();
    Close(1);
    return;
  }
  ScheduleNextTick();
}

void PopupDialog::ScheduleNextTick() {
  if (!tick_timer_) return;
  std::optional<uint32_t> due = motion_.NextDue();
  if (!due || !IsCreated()) {
    tick_timer_->stop();
    return;
  }
  const int32_t wait = static_cast<int32_t>(*due - clock_.TickMs());
  tick_timer_->start(std::max(0, wait));
}

void PopupDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click" && n.sender && n.sender->Name() == "closebtn") {
    motion_.Stop();
    if (tick_timer_) tick_timer_->stop();
    Close(1);
  } else if (n.type == "link" && n.sender) {
    if (auto* label = dynamic_cast<ui::Label*>(n.sender)) {
      const std::string target = label->LinkTarget(static_cast<int>(n.wparam));
      if (!target.empty()) OpenLink(target);
    }
  }
}

void PopupDialog::OnInit() {
  if (auto* title = FindControl("lblTitle")) title->SetText(title_);
  if (auto* message = FindControl("txtMessage")) {
    message->SetText(message_);
    message->SetFixedHeight(std::max(0, WindowRect().Height() - kMessageHeightReserve));
  }
}

bool PopupDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    motion_.Stop();
    if (tick_timer_) tick_timer_->stop();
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
  const std::vector<PopupDialog*> notices = LiveNotices();
  for (PopupDialog* notice : notices) {
    auto& live = LiveNotices();
    if (std::find(live.begin(), live.end(), notice) == live.end()) continue;
    if (notice->IsCreated()) {
      notice->CloseNow(1);  // releases it
    } else {
      delete notice;
    }
  }
}

PopupDialog* ShowPopupNotice(ui::Window* owner, const std::string& title, const std::string& message,
                             bool auto_close, uint32_t delay_seconds, int width, int height) {
  auto* notice = new PopupDialog();
  notice->SetText(title, message);
  notice->SetSize(width, height);
  if (!notice->Show(owner, auto_close, delay_seconds)) return nullptr;
  return notice;
}

}  // namespace popups
