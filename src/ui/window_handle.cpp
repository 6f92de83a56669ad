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
  std::lock_guard lock(state_->mutex);
  // The window clears the target under this lock before its native window goes, so the event
  // is either queued for a live window (and freed by Qt if the window goes first) or dropped.
  if (!state_->target) return false;
  Message m;
  m.id = message;
  m.code = code;
  m.arg = arg;
  m.payload = std::move(payload);
  QCoreApplication::postEvent(state_->target, new detail::MessageEvent(std::move(m)));
  return true;
}

bool WindowHandle::IsAlive() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->target != nullptr;
}

Window* WindowHandle::Get() const {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->window;
}

}  // namespace ui
