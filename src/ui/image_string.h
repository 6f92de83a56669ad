#pragma once
// Image-attribute strings: "file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'
// dest='0,5,15,20' fade='100'". A bare file name ("tree_hot.bmp") is accepted as well.
#include <optional>
#include <string>
#include <string_view>

#include "ui/geometry.h"

namespace ui {

// Coordinates of source, corner and dest are clamped to +-this before any arithmetic.
inline constexpr int kImageMaxCoordinate = 1 << 16;

struct ImageString {
  std::string file;
  std::optional<Rect> source;  // part of the image used; the whole image when absent
  Rect corner;                 // insets kept unstretched when scaling
  std::optional<Rect> dest;    // where inside the control; the whole control when absent
  int fade = 255;              // opacity
  bool operator==(const ImageString&) const = default;
};

struct ImageStringResult {
  ImageString image;
  std::string error;  // names the key or value that could not be read
  bool ok() const { return error.empty(); }
};

ImageStringResult ParseImageString(std::string_view text);

// Forgets cached images (after the skin folder changed).
void ClearSkinImageCache();

}  // namespace ui
