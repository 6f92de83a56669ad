/*
 * Parses the popup-advert JSON into PopupAdvert values. Each field is read with a tolerant helper,
 * so a wrong type or an out-of-range number becomes an empty string, 0 or false instead of failing
 * the document. Only a parse failure or a root that is not an array gives nullopt.
 */
#include "mainwindow/popups/popup_advert_document.h"

#include <json/json.h>

#include <exception>
#include <limits>
#include <memory>

namespace popups {
namespace {

std::string TextOf(const Json::Value& advert, const char* key) {
  const Json::Value& v = advert[key];
  // A number, null or absent key gives an empty string, and the loop then drops that advert.
  return v.isString() ? v.asString() : std::string();
}

// An integer key; absent, non-numeric or out-of-range values count as 0.
int64_t IntegerOf(const Json::Value& advert, const char* key) {
  const Json::Value& v = advert[key];
  if (v.isInt64()) return v.asInt64();
  // A value that fits only as unsigned, above the int64 maximum, is clamped to that maximum.
  if (v.isUInt64()) return std::numeric_limits<int64_t>::max();
  // The bounds keep the double inside int64's range before the cast; 2.7 gives 2, while 1e19 falls
  // through to 0.
  if (v.isDouble() && v.asDouble() >= -9.2e18 && v.asDouble() <= 9.2e18)
    return static_cast<int64_t>(v.asDouble());
  return 0;
}

int SizeOf(const Json::Value& advert, const char* key) {
  const int64_t v = IntegerOf(advert, key);
  // A Width of 5000000000 or -3 becomes 0, which keeps the layout's size.
  if (v < 0 || v > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(v);
}

bool FlagOf(const Json::Value& advert, const char* key) {
  const Json::Value& v = advert[key];
  if (v.isBool()) return v.asBool();
  // Any non-zero number counts as true; 0.5, for example, is true.
  if (v.isNumeric()) return v.asDouble() != 0.0;
  return false;
}

}  // namespace

std::optional<std::vector<PopupAdvert>> ParsePopupAdverts(std::string_view document) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    // A parse failure gives nullopt, whereas a valid empty array gives an empty vector.
    if (!reader->parse(document.data(), document.data() + document.size(), &root, &errors))
      return std::nullopt;
  } catch (const std::exception&) {  // the reader throws past its nesting limit
    return std::nullopt;
  }
  if (!root.isArray()) return std::nullopt;
  std::vector<PopupAdvert> adverts;
  for (const Json::Value& element : root) {
    if (!element.isObject()) continue;
    PopupAdvert advert;
    advert.title = TextOf(element, "title");
    advert.content = TextOf(element, "Content");
    if (advert.title.empty() || advert.content.empty()) continue;
    advert.width = SizeOf(element, "Width");
    advert.height = SizeOf(element, "Height");
    const int64_t delay = IntegerOf(element, "Delay");
    // A delay of 5e9 clamps to 4294967295, and a delay of 0 or below gives 0.
    advert.delay =
        delay <= 0 ? 0u
                   : static_cast<uint32_t>(std::min<int64_t>(delay, std::numeric_limits<uint32_t>::max()));
    advert.auto_close = FlagOf(element, "AutoClose");
    adverts.push_back(std::move(advert));
  }
  return adverts;
}

}  // namespace popups
