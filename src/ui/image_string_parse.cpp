/*
 * Reads an image-attribute string into an ImageString with one left-to-right scan over index i.
 * Text without '=' is a bare file name. Otherwise it is key='value' pairs quoted with ' or ", and
 * each value is read according to its key. The first error stops the scan and returns the fields
 * read so far together with the message, so ok() is false.
 */
#include <algorithm>

#include "ui/image_string.h"

namespace ui {

ImageStringResult ParseImageString(std::string_view text) {
  ImageStringResult result;
  size_t i = 0;
  auto skip_spaces = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip_spaces();
  // Any '=' in the text means pairs. "  tree_hot.bmp " becomes "tree_hot.bmp", while an all-blank
  // text falls through and ends with "no file".
  if (i < text.size() && text.find('=') == std::string_view::npos) {
    // A bare file name.
    size_t end = text.find_last_not_of(" \t");
    result.image.file = std::string(text.substr(i, end + 1 - i));
    return result;
  }
  while (true) {
    skip_spaces();
    if (i >= text.size()) break;
    size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) {
      result.error = "expected key='value' at \"" + std::string(text.substr(i)) + "\"";
      return result;
    }
    // Leading spaces were already skipped, so only trailing spaces are cut from the key.
    std::string key(text.substr(i, eq - i));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    i = eq + 1;
    skip_spaces();
    if (i >= text.size() || (text[i] != '\'' && text[i] != '"')) {
      result.error = "value of " + key + " is not quoted";
      return result;
    }
    char quote = text[i++];
    // A value cannot contain its own quote character, but it can contain the other one.
    size_t end = text.find(quote, i);
    if (end == std::string_view::npos) {
      result.error = "value of " + key + " is not closed";
      return result;
    }
    std::string_view value = text.substr(i, end - i);
    i = end + 1;
    auto rect_value = [&](const char* name) -> std::optional<Rect> {
      auto rect = ParseRect(value);
      if (!rect) {
        result.error = std::string(name) + "='" + std::string(value) + "' is not four integers";
        return rect;
      }
      // Clamping to plus or minus 65536 keeps the later Width, Height and offset sums well inside
      // int.
      for (int* v : {&rect->left, &rect->top, &rect->right, &rect->bottom})
        *v = std::clamp(*v, -kImageMaxCoordinate, kImageMaxCoordinate);
      return rect;
    };
    // "res" is read like "file". When a key repeats, the later value wins.
    if (key == "file" || key == "res") {
      result.image.file = std::string(value);
    } else if (key == "source") {
      result.image.source = rect_value("source");
    } else if (key == "corner") {
      // A bad corner sets the error, so the value_or default is returned only with that error.
      result.image.corner = rect_value("corner").value_or(Rect{});
    } else if (key == "dest") {
      result.image.dest = rect_value("dest");
    } else if (key == "fade") {
      auto fade = ParseInt(value);
      if (!fade || *fade < 0 || *fade > 255) {
        result.error = "fade='" + std::string(value) + "' is not 0 to 255";
      } else {
        result.image.fade = *fade;
      }
    }
    // Other keys (mask, hole, xtiled, ytiled, restype) are accepted and have no effect.
    if (!result.error.empty()) return result;
  }
  // Without a file, the other keys alone are an error.
  if (result.image.file.empty()) result.error = "no file";
  return result;
}

}  // namespace ui
