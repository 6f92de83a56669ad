#pragma once
// What the desktop around the windows offers: the pointer's position, reading an address the way
// a user types it, and opening an address in the user's web browser.
#include <optional>
#include <string>
#include <string_view>

#include "ui/geometry.h"

namespace ui {

// The pointer on the screen, in screen pixels.
Point PointerPosition();

// An address as the user's text stands for it: "www.example.com" is "http://www.example.com".
struct Address {
  std::string scheme;  // lower case
  std::string host;    // empty for addresses without one (files, "javascript:")
  std::string text;    // the whole address, encoded
};
// Nothing when the text (trimmed) is empty or not an address.
std::optional<Address> ReadAddress(std::string_view text);

// Hands the address to the desktop's browser; false when the desktop refused it.
bool OpenInBrowser(const std::string& address);

}  // namespace ui
