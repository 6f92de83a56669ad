#pragma once
// When a web page may open the desktop's browser: only just after a real click (or key press) of
// the user in that page's view, and once per click. A page that calls window.open in a loop, or
// clicks its own links from a script, opens nothing. A pure rule on the millisecond tick counter.
#include <cstdint>

namespace web_tabs {

// How long after the user's click the page may still open its one address (a link's navigation
// or window.open reaches the view a little after the click).
inline constexpr uint32_t kUserGestureGraceMs = 1000;

class UserGestureGate {
 public:
  // The user clicked or pressed a key in the view.
  void UserActed(uint32_t tick_ms);
  // True, once, when the page may open an address now; the click is then used up.
  bool TakeGesture(uint32_t tick_ms);

 private:
  bool pending_ = false;
  uint32_t acted_at_ = 0;
};

}  // namespace web_tabs
