/*
 * Applies the shared GBK byte limit kShortTextBytes to menu and summary texts.
 */
#include "search/search_core/short_text.h"

#include "text/gbk_bytes.h"

namespace search_core {

std::string ShortText(std::string_view x) {
  return text::ShortenGbk(x, kShortTextBytes);
}

}  // namespace search_core
