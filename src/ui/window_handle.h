#pragma once
// ui::WindowHandle: a weak, copyable target for posting window messages from any thread. The
// message is handled on the user-interface thread by the window's HandleMessage. Messages posted
// before the window's native window exists wait for it and then arrive in order; posting to a
// window that has closed (or to an empty handle) drops the message and frees its payload.
#include <cstdint>
#include <memory>

#include "ui/notification.h"

namespace ui {

namespace detail {
struct HandleState;
}

class Window;

class WindowHandle {
 public:
  WindowHandle() = default;

  // True when the message was queued for the window (or waits for its native window).
  bool Post(unsigned message, int64_t code = 0, int64_t arg = 0,
            std::unique_ptr<Payload> payload = nullptr) const;
  // True until the window closes.
  bool IsAlive() const;
  // The window (user-interface thread only); nullptr when it is gone.
  Window* Get() const;

 private:
  friend class Window;
  explicit WindowHandle(std::shared_ptr<detail::HandleState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::HandleState> state_;
};

}  // namespace ui
