/*
 * Ties each Window to a native WindowWidget, a QDialog that hands posted messages, activation,
 * keys, close requests and caption-band mouse input back to it. Create loads the layout file from
 * the skin folder, sets flags, sizes and the owner link, then attaches the root control; the first
 * show sends "windowinit". A shared HandleState holds the open or closed phase and the native
 * target, and the messages that wait for the window to open. Close hides at once and tears down on
 * a zero-delay timer; ShowModal runs a nested loop and tears down when it returns.
 */
#include "ui/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "ui/accessibility_internal.h"
#include "ui/control_widget_internal.h"
#include "ui/fonts_internal.h"
#include "ui/layout_loader.h"
#include "ui/menu.h"
#include "ui/native_internal.h"
#include "ui/skin_folder.h"
#include "ui/window_internal.h"
#include "ui/window_placement.h"

namespace ui {

WindowWidget::WindowWidget(Window* window) : window_(window) {
  // A close never deletes the widget; DestroyNative schedules its deletion.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

bool WindowWidget::event(QEvent* e) {
  // Posted messages always stop here and never reach QDialog; with no window attached they are
  // dropped.
  if (e->type() == detail::MessageEvent::EventType()) {
    if (window_) window_->DeliverMessage(static_cast<detail::MessageEvent*>(e)->message());
    return true;
  }
  switch (e->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (window_) window_->ActiveChanged(e->type() == QEvent::WindowActivate);
      break;
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
      if (window_) window_->PointerOver();
      break;
    default:
      break;
  }
  // Activation and pointer events are only watched here and still go on to QDialog.
  return QDialog::event(e);
}

void WindowWidget::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  KeepPlacementWhenMapped(*this);
  // This runs on every show; OnFirstShow returns early after the first one.
  if (window_) window_->OnFirstShow();
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys go to the window, never to the dialog's own Escape and default-button handling.
  if (window_) window_->DeliverKey(ToKeyEvent(*e));
  e->accept();
}

void WindowWidget::closeEvent(QCloseEvent* e) {
  // The close request is refused and turned into Window::Close with result 0, which hides the
  // widget and tears it down itself.
  e->ignore();
  if (window_) window_->Close(0);
}

void WindowWidget::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The root control's widget always fills the whole client area.
  if (QWidget* root = window_ ? WidgetOf(window_->Root()) : nullptr) root->resize(size());
}

void WindowWidget::mousePressEvent(QMouseEvent* e) {
  // A press that no control took, inside the caption band, may start a move (once the pointer
  // moves: a move started at the press would swallow a double click) or a double click.
  if (e->button() == Qt::LeftButton && e->position().y() < caption_height_) {
    caption_press_ = e->globalPosition().toPoint();
    // The grip offset lets the fallback move keep the pointer at the same spot of the frame: a
    // press at (110, 20) on a frame at (100, 0) keeps (10, 20), and the pointer at (300, 200) then
    // puts the frame at (290, 180).
    caption_offset_ = *caption_press_ - frameGeometry().topLeft();
    e->accept();
    return;
  }
  QDialog::mousePressEvent(e);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!caption_press_ || !(e->buttons() & Qt::LeftButton) || isMaximized()) {
    QDialog::mouseMoveEvent(e);
    return;
  }
  const QPoint now = e->globalPosition().toPoint();
  // Moves shorter than the platform's drag distance, measured as a Manhattan length, are ignored,
  // which leaves room for a double click.
  if ((now - *caption_press_).manhattanLength() < QApplication::startDragDistance()) return;
  // The window manager moves the window where it can; elsewhere (no window system) it is moved
  // by hand with the pointer.
  if (windowHandle() && windowHandle()->startSystemMove()) {
    // Once the window manager has the move, the press is forgotten so later move events go to
    // QDialog.
    caption_press_.reset();
  } else {
    move(now - caption_offset_);
  }
  e->accept();
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* e) {
  caption_press_.reset();
  QDialog::mouseReleaseEvent(e);
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click on the caption band of a window that can be maximised toggles it.
  caption_press_.reset();
  if (e->button() == Qt::LeftButton && e->position().y() < caption_height_ &&
      (windowFlags() & Qt::WindowMaximizeButtonHint)) {
    isMaximized() ? showNormal() : showMaximized();
    e->accept();
    return;
  }
  QDialog::mouseDoubleClickEvent(e);
}

void WindowWidget::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !window_) return;
  const bool maximized = isMaximized();
  // WindowStateChange also comes for minimising and other state changes; only a change of the
  // maximised state is reported, once for each change.
  if (maximized == was_maximized_) return;
  was_maximized_ = maximized;
  window_->MaximizedChanged(maximized);
}

namespace {
Rect ToRect(const QRect& r) {
  // Rect takes left, top, right and bottom, with right and bottom one past the last pixel: a QRect
  // at (10, 20) of 30 by 40 becomes {10, 20, 40, 60}.
  return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

void PlaceOnOwner(QWidget& window, const QWidget* owner) {
  const QWidget* owner_window = owner ? owner->window() : nullptr;
  // A hidden or minimised owner counts as none: the window's own screen is used, and an empty
  // owner frame is passed on.
  const bool owner_shown = owner_window && owner_window->isVisible() && !owner_window->isMinimized();
  // The owner's screen, where the user looks; the window's own screen when it has no owner.
  QScreen* screen = owner_shown ? owner_window->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const Rect work_area = screen ? ToRect(screen->availableGeometry()) : Rect{};
  const Rect owner_frame = owner_shown ? ToRect(owner_window->frameGeometry()) : Rect{};
  // Before the first map the frame size may be invalid, and the client size stands in for it.
  const QSize frame = window.frameSize().isValid() ? window.frameSize() : window.size();
  const Point top_left = CentredOnOwner(owner_frame, Size{frame.width(), frame.height()}, work_area);
  window.move(top_left.x, top_left.y);
  KeepPlacementWhenMapped(window);
}

Window::Window() : handle_state_(std::make_shared<detail::HandleState>()) {
  // The state exists from construction, before any native window; OpenHandleState reuses it on the
  // first Create.
  handle_state_->window = this;
}

Window::~Window() {
  DestroyNative();
}

std::filesystem::path Window::SkinFolder() const {
  return CurrentSkinFolder();
}

std::unique_ptr<Control> Window::CreateControl(const std::string&) {
  return nullptr;
}

void Window::Notify(const Notification&) {}

void Window::HandleMessage(Message&) {}

bool Window::KeyPressed(const KeyEvent& key) {
  if (key.key == KeyEvent::Key::kEscape) {
    Close(0);
    return true;
  }
  return false;
}

bool Window::Create(Window* owner, const WindowOptions& options) {
  // Creating a window that is already created succeeds without loading the layout again.
  if (widget_) return true;
  error_.clear();
  const std::filesystem::path file = FindFileInFolder(SkinFolder(), LayoutFile());
  // The loader asks CreateControl for each control name it meets; the base version returns
  // nullptr.
  LayoutResult loaded = LoadLayoutFile(file, [this](const std::string& name) { return CreateControl(name); });
  if (!loaded.ok()) {
    // On failure no widget is made and error_ keeps the loader's message.
    error_ = loaded.error;
    return false;
  }
  WindowLayout& layout = loaded.layout;
  fonts_ = layout.fonts;
  default_styles_ = layout.default_styles;

  widget_ = new WindowWidget(this);
  widget_->setObjectName(QString::fromStdString(ClassName()));
  // A top-level window gets minimise, maximise and close buttons, any other one is a dialog with a
  // close button only; a tool window replaces either with a frameless tool kept on top.
  Qt::WindowFlags flags = options.top_level
                              ? (Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
                              : (Qt::Dialog | Qt::WindowCloseButtonHint);
  if (options.tool_window) {
    flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint;
  }
  // A layout with its own caption band gets no system frame; the band is dragged through the
  // widget's mouse handlers.
  if (layout.caption_height > 0) flags |= Qt::FramelessWindowHint;
  widget_->setWindowFlags(flags);
  // A main window may show web pages later: its native window is made ready for them now.
  if (options.top_level) PrepareSurfaceForGpuContent(*widget_);
  widget_->SetCaptionBand(layout.caption_height);
  widget_->setWindowTitle(QString::fromStdString(options.title.empty() ? layout.title : options.title));
  widget_->setFont(QtFont(fonts_.Default()));
  // A minimum is set when either side is positive, while a maximum and the initial size need both:
  // a 0 by 300 minimum sets a minimum height of 300 and width 0.
  if (layout.min_size.width > 0 || layout.min_size.height > 0) {
    widget_->setMinimumSize(layout.min_size.width, layout.min_size.height);
  }
  if (layout.max_size.width > 0 && layout.max_size.height > 0) {
    widget_->setMaximumSize(layout.max_size.width, layout.max_size.height);
  }
  if (layout.size.width > 0 && layout.size.height > 0) widget_->resize(layout.size.width, layout.size.height);
  if (owner && owner->widget_) {
    // Both native windows exist from here on, so the window system knows the owner from the
    // first map: it keeps the window above its owner and groups them.
    widget_->winId();
    owner->widget_->winId();
    if (widget_->windowHandle() && owner->widget_->windowHandle()) {
      widget_->windowHandle()->setTransientParent(owner->widget_->windowHandle());
    }
    // Only a weak link to the owner's state is kept, so Owner gives nullptr once the owner has
    // closed or is gone.
    owner_state_ = owner->handle_state_;
  }

  // Messages that waited are posted here, after the widget exists, so they arrive before anything
  // posted later.
  OpenHandleState();

  // The root is attached only now, because SetRoot parents its widget to the window's widget.
  SetRoot(std::move(layout.root));
  closing_ = false;
  // Resetting initialised_ lets a window created again send "windowinit" on its next first show.
  initialised_ = false;
  InitWindow();
  return true;
}

void Window::SetRoot(std::unique_ptr<Control> root) {
  root_ = std::move(root);
  if (!root_ || !widget_) return;
  root_->AttachTo(this, nullptr);
  QWidget* root_widget = WidgetOf(root_.get());
  root_widget->setParent(widget_);
  root_widget->setGeometry(0, 0, widget_->width(), widget_->height());
  root_widget->setVisible(root_->IsVisible());
  RefreshAccessibleNames(*root_);
}

int Window::ShowModal(Window* owner) {
  // An uncreated window is created here with this owner; a failed layout returns -1 without a
  // modal run.
  if (!widget_ && !Create(owner)) return -1;
  modal_ = true;
  CenterWindow();
  widget_->setWindowModality(Qt::ApplicationModal);
  // exec runs a nested event loop until Close calls done; result_ then holds the value given to
  // Close.
  widget_->exec();
  modal_ = false;
  // The result is read before teardown because FinalRelease may delete the window.
  int result = result_;
  DestroyNative();
  FinalRelease();  // may delete this
  return result;
}

void Window::Show() {
  if (!widget_) return;
  widget_->show();
}

void Window::Activate() {
  if (!widget_) return;
  widget_->raise();
  widget_->activateWindow();
}

void Window::ShowMaximized() {
  if (widget_) widget_->showMaximized();
}

void Window::Hide() {
  if (widget_) widget_->hide();
}

void Window::CenterWindow() {
  if (widget_) PlaceOnOwner(*widget_, OwnerWidget());
}

QWidget* Window::OwnerWidget() const {
  std::shared_ptr<detail::HandleState> state = owner_state_.lock();
  if (!state) return nullptr;
  std::lock_guard lock(state->mutex);
  // The target is null once the owner has closed, since Close and DestroyNative clear it.
  return qobject_cast<QWidget*>(state->target);
}

Window* Window::Owner() const {
  std::shared_ptr<detail::HandleState> state = owner_state_.lock();
  if (!state) return nullptr;
  std::lock_guard lock(state->mutex);
  // Only an open owner is reported; a closing or destroyed one gives nullptr.
  return state->phase == detail::HandleState::Phase::kOpen ? state->window : nullptr;
}

void Window::Close(int result) {
  // The result is stored before any check, so a repeated Close still updates it.
  result_ = result;
  if (!widget_ || closing_) return;
  if (modal_) {
    // A modal window only ends its exec loop here; ShowModal does the teardown once exec returns.
    widget_->done(result);
    return;
  }
  closing_ = true;
  // From now on posts are dropped; those already queued go with the native window.
  {
    std::lock_guard lock(handle_state_->mutex);
    handle_state_->phase = detail::HandleState::Phase::kClosed;
    handle_state_->target = nullptr;
  }
  widget_->hide();
  // The native window goes after the current event, so a handler that closes its own window
  // returns safely.
  std::shared_ptr<detail::HandleState> state = handle_state_;
  // The widget is the timer's context, so the callback does not run if the widget is deleted
  // first; the copied state shows whether DestroyNative already cleared state->window.
  QTimer::singleShot(0, widget_, [this, state] {
    {
      std::lock_guard lock(state->mutex);
      if (state->window != this) return;  // already gone
    }
    OnNativeClosed();
  });
}

void Window::CloseNow(int result) {
  result_ = result;
  // Without a widget, or while modal, this falls back to Close, because a modal run must end
  // through its loop.
  if (!widget_ || modal_) {
    Close(result);
    return;
  }
  OnNativeClosed();
}

void Window::OnNativeClosed() {
  DestroyNative();
  FinalRelease();  // may delete this
}

void Window::OpenHandleState() {
  // A window opened again after its close takes a new state: the old handles stay closed.
  if (!handle_state_) {
    handle_state_ = std::make_shared<detail::HandleState>();
    handle_state_->window = this;
  }
  std::lock_guard lock(handle_state_->mutex);
  handle_state_->phase = detail::HandleState::Phase::kOpen;
  // From here on posts go straight to the widget as events.
  handle_state_->target = widget_;
  // What was posted while waiting goes first, in order: later posts queue behind it.
  for (Message& waiting : handle_state_->waiting) {
    QCoreApplication::postEvent(widget_, new detail::MessageEvent(std::move(waiting)));
  }
  handle_state_->waiting.clear();
}

void Window::DestroyNative() {
  std::vector<Message> unsent;
  if (handle_state_) {
    std::lock_guard lock(handle_state_->mutex);
    handle_state_->phase = detail::HandleState::Phase::kClosed;
    handle_state_->target = nullptr;
    handle_state_->window = nullptr;
    unsent.swap(handle_state_->waiting);
  }
  unsent.clear();  // payloads are freed outside the lock
  handle_state_.reset();
  // Each open menu is handed to Menu::Retire before the root control and the widget go.
  for (auto& menu : menus_) Menu::Retire(std::move(menu));
  menus_.clear();
  root_.reset();
  if (widget_) {
    // The widget may still get events until deleteLater runs, so it is detached from this window
    // first.
    widget_->Detach();
    widget_->hide();
    widget_->deleteLater();  // pending posted messages are freed with it
    widget_ = nullptr;
  }
  owner_state_.reset();
}

void Window::Minimize() {
  if (widget_) widget_->showMinimized();
}

void Window::Maximize() {
  if (widget_) widget_->showMaximized();
}

void Window::Restore() {
  if (widget_) widget_->showNormal();
}

bool Window::IsMaximized() const {
  return widget_ && widget_->isMaximized();
}

void Window::Resize(int width, int height) {
  if (widget_) widget_->resize(width, height);
}

Size Window::ClientSize() const {
  // An uncreated window reports an empty size and frame.
  return widget_ ? Size{widget_->width(), widget_->height()} : Size{};
}

Rect Window::FrameRect() const {
  return widget_ ? ToRect(widget_->frameGeometry()) : Rect{};
}

void Window::Move(Point top_left) {
  if (widget_) widget_->move(top_left.x, top_left.y);
}

Rect Window::ScreenWorkArea() const {
  QScreen* screen = widget_ ? widget_->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Falls back to the primary screen, and to an empty rectangle when there is none.
  return screen ? ToRect(screen->availableGeometry()) : Rect{};
}

void Window::SetOpacity(double opacity) {
  if (widget_) widget_->setWindowOpacity(opacity);
}

double Window::Opacity() const {
  // Without a widget the window counts as fully opaque.
  return widget_ ? widget_->windowOpacity() : 1.0;
}

void Window::SetTitle(const std::string& title) {
  if (widget_) widget_->setWindowTitle(QString::fromStdString(title));
}

void Window::SetIcon(const std::string& skin_image) {
  if (widget_)
    widget_->setWindowIcon(
        QIcon(QString::fromStdString(FindFileInFolder(SkinFolder(), skin_image).string())));
}

std::string Window::Title() const {
  return widget_ ? widget_->windowTitle().toStdString() : std::string();
}

Control* Window::FindControl(std::string_view name) const {
  return root_ ? root_->FindControl(name) : nullptr;
}

std::string Window::DefaultStyle(const std::string& name) const {
  // The first entry of a name wins, so a style appended by SetDefaultStyle does not replace one
  // the layout gave.
  for (const auto& [n, v] : default_styles_) {
    if (n == name) return v;
  }
  return std::string();
}

void Window::SetDefaultStyle(const std::string& name, const std::string& value) {
  default_styles_.emplace_back(name, value);
}

void Window::SendNotify(const Notification& notification) {
  // Notifications are dropped before Create and once the window is closing.
  if (!widget_ || closing_) return;
  Notify(notification);
}

void Window::DeliverMessage(Message& message) {
  if (closing_) return;  // a closed window handles nothing
  HandleMessage(message);
}

void Window::DeliverKey(const KeyEvent& key) {
  // The result of KeyPressed is ignored; the widget accepts every key in any case.
  KeyPressed(key);
}

void Window::OnFirstShow() {
  if (initialised_) return;
  initialised_ = true;
  // The root is sized again, as the widget's size may have changed between Create and the first
  // show.
  if (QWidget* root = WidgetOf(root_.get())) root->resize(widget_->size());
  Notification n;
  n.type = "windowinit";
  n.sender = root_.get();
  Notify(n);
}

Menu* Window::OpenMenu(const std::string& layout_file, Point screen_pos) {
  if (!widget_) return nullptr;
  // A failed load leaves its message in error_; the window owns each menu it opens until
  // ForgetMenu or DestroyNative retires it.
  auto menu = Menu::Load(FindFileInFolder(SkinFolder(), layout_file), this, &error_);
  if (!menu) return nullptr;
  Menu* raw = menu.get();
  menus_.push_back(std::move(menu));
  raw->Popup(screen_pos);
  return raw;
}

Menu* Window::OpenMenu(const std::string& layout_file, const Control* anchor) {
  Point pos;
  // With no anchor widget the position stays default-constructed; otherwise it is the anchor's
  // bottom-left corner on screen, so an anchor at (200, 50) that is 24 high gives (200, 74).
  if (QWidget* widget = WidgetOf(anchor)) {
    QPoint corner = widget->mapToGlobal(QPoint(0, widget->height()));
    pos = Point{corner.x(), corner.y()};
  }
  return OpenMenu(layout_file, pos);
}

void Window::ForgetMenu(Menu* menu) {
  // A menu pointer that is not in the list is ignored.
  for (auto it = menus_.begin(); it != menus_.end(); ++it) {
    if (it->get() == menu) {
      std::unique_ptr<Menu> forgotten = std::move(*it);
      menus_.erase(it);
      Menu::Retire(std::move(forgotten));
      return;
    }
  }
}

}  // namespace ui
