/*
 * Each separator kind is replaced in turn across the whole text; e.g. "a，b;c" with "+" gives
 * "a+b+c".
 */
#include "search/search_core/field_conversion.h"

#include "text/split.h"

namespace search_core {

std::string ConvertField(std::string_view typed, std::string_view separator) {
  std::string out(typed);
  for (std::string_view from : {";", "；", ",", "，"}) out = text::ReplaceAll(out, from, separator);
  return out;
}

}  // namespace search_core
