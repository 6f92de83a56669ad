#pragma once
// Plain geometry and colour values of the toolkit, and the parsers of their attribute texts
// ("10,20,30,40", "#FF7EAAD4", "true"). Free of Qt so windows and tests can use them anywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Left, top, right, bottom; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const Rect&) const = default;
};

// Colours are 32-bit ARGB values; 24-bit values (red in the high byte) are opaque.
using Color = uint32_t;

// "l,t,r,b" (spaces allowed). Nothing when the text is not four integers.
std::optional<Rect> ParseRect(std::string_view text);
// "w,h".
std::optional<Size> ParseSize(std::string_view text);
// A decimal integer, optionally signed.
std::optional<int> ParseInt(std::string_view text);
// "#RRGGBB", "#AARRGGBB", "0x..." or bare hex digits. Six digits or fewer are made opaque.
std::optional<Color> ParseColor(std::string_view text);
// "true" / "false" (any case); nothing for other texts.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace ui
