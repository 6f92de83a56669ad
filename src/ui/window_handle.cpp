#include "ui/window_handle.h"

#include <QCoreApplication>

#include "ui/window_internal.h"

namespace ui {

namespace detail {
QEvent::Type MessageEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
}  // namespace detail

bool WindowHandle::Post(unsigned message, int64_t code, int64_t arg, std::unique_ptr<Payload> payload) const {
  if (!state_) return false;
  Message m;
  m.id = message;
  m.code = code;
  m.arg = arg;
  m.payload = std::move(payload);
  std::lock_guard lock(state_->mutex);
  // The window changes the phase under this lock, so the message is either kept for the native
  // window to come, queued for a live one (and freed by Qt if the window goes first) or dropped
  // (and its payload freed on return).
  switch (state_->phase) {
    case detail::HandleState::Phase::kWaiting:
      state_->waiting.push_back(std::move(m));
      return true;
    case detail::HandleState::Phase::kOpen:
      QCoreApplication::postEvent(state_->target, new detail::MessageEvent(std::move(m)));
      return true;
    case detail::HandleState::Phase::kClosed:
      break;
  }
  return false;
}

bool WindowHandle::IsAlive() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->phase != detail::HandleState::Phase::kClosed;
}

Window* WindowHandle::Get() const {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->window;
}

}  // namespace ui
