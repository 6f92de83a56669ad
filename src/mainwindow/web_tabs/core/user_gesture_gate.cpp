#include "mainwindow/web_tabs/core/user_gesture_gate.h"

namespace web_tabs {

void UserGestureGate::UserActed(uint32_t tick_ms) {
  pending_ = true;
  acted_at_ = tick_ms;
}

bool UserGestureGate::TakeGesture(uint32_t tick_ms) {
  // Spans are unsigned differences, so the tick counter's wrap does not matter.
  const bool allowed = pending_ && tick_ms - acted_at_ <= kUserGestureGraceMs;
  pending_ = false;
  return allowed;
}

}  // namespace web_tabs
