#pragma once
// ui::WindowHandle: a weak, copyable target for posting window messages from any thread. The
// message is handled on the user-interface thread by the window's HandleMessage; posting to a
// window that is gone (or never opened) drops the message and frees its payload.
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

  // True when the message was queued for the window.
  bool Post(unsigned message, int64_t code = 0, int64_t arg = 0,
            std::unique_ptr<Payload> payload = nullptr) const;
  bool IsAlive() const;
  // The window (user-interface thread only); nullptr when it is gone.
  Window* Get() const;

 private:
  friend class Window;
  explicit WindowHandle(std::shared_ptr<detail::HandleState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::HandleState> state_;
};

}  // namespace ui
