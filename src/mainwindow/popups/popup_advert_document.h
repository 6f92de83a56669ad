#pragma once
// The popup-advert document: the answer of the provider's "/loginpopupad.aspx", a JSON array of
// adverts. Outside text, read without Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace popups {

struct PopupAdvert {
  std::string title;        // "title", marked up
  std::string content;      // "Content", marked up
  int width = 0;            // "Width", client width; 0 keeps the layout's
  int height = 0;           // "Height"
  uint32_t delay = 0;       // "Delay", seconds before the fade (a negative value counts as 0)
  bool auto_close = false;  // "AutoClose", a boolean or a non-zero number
};

// The adverts of the document, in order, without those whose title or content is empty (or that
// are not objects). Nothing when the document is not JSON or not an array.
std::optional<std::vector<PopupAdvert>> ParsePopupAdverts(std::string_view document);

}  // namespace popups
