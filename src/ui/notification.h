#pragma once
// What windows receive: notifications from their controls, and posted window messages.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/geometry.h"

namespace ui {

class Control;

struct Notification {
  std::string type;           // "click", "itemselect", "timer", ...
  Control* sender = nullptr;  // valid while the handler runs
  uint64_t timestamp = 0;     // milliseconds since the epoch
  Point pos;                  // pointer position in the window
  int64_t wparam = 0;         // first argument
  int64_t lparam = 0;         // second argument
};

// Owned data travelling with a posted message. Derive from it, or use ValuePayload.
struct Payload {
  virtual ~Payload() = default;
};

template <class T>
struct ValuePayload : Payload {
  explicit ValuePayload(T v) : value(std::move(v)) {}
  T value;
};

template <class T>
std::unique_ptr<Payload> MakePayload(T value) {
  return std::make_unique<ValuePayload<T>>(std::move(value));
}

struct Message {
  unsigned id = 0;   // window message number (2024 for the system's own)
  int64_t code = 0;  // first argument
  int64_t arg = 0;   // second argument
  std::unique_ptr<Payload> payload;

  template <class T>
  T* PayloadAs() const {
    return dynamic_cast<T*>(payload.get());
  }
  // The value of a ValuePayload<T>, or nullptr.
  template <class T>
  T* ValueAs() const {
    auto* p = dynamic_cast<ValuePayload<T>*>(payload.get());
    return p ? &p->value : nullptr;
  }
};

}  // namespace ui
