/*
 * Builds one standard sentence from the builder's route, goods, vehicle and price fields, and
 * joins a sentence onto the existing notice text. Both functions only return strings, so the
 * caller sets the text box with the joined result.
 */
#include "mainwindow/publish/core/builder_sentence.h"

namespace publish {
namespace {

std::string District(const std::string& district) {
  // The "无" item becomes an empty string, so a route reads "石家庄->北京," and never shows "石家庄无".
  return district == kNoDistrict ? std::string() : district;
}

}  // namespace

std::string BuilderSentence(const BuilderFields& f) {
  std::string s;
  if (!f.from_city.empty()) s += f.from_city + District(f.from_district);
  if (!f.to_city.empty()) s += "->" + f.to_city + District(f.to_district) + ",";
  s += "有";

  // Example: goods empty, quantity "20" and unit "吨" give "20吨货". Goods "钢材" with the same
  // quantity gives "钢材20吨". An empty quantity drops the unit as well.
  const std::string quantity = f.goods_quantity.empty() ? std::string() : f.goods_quantity + f.goods_unit;
  const std::string goods = f.goods.empty() ? quantity + "货" : f.goods + quantity;
  std::string vehicle;
  if (!f.vehicle_count.empty()) vehicle += f.vehicle_count + "辆";
  if (!f.vehicle_length.empty()) vehicle += f.vehicle_length + "米";
  vehicle += f.vehicle_type.empty() ? std::string("车") : f.vehicle_type;

  // The offer comes first and the request after "求". A freight notice reads "有钢材20吨,求2辆9.6米高栏车"; a
  // vehicle notice reads "有2辆9.6米高栏车,求钢材20吨".
  s += f.freight ? goods + ",求" + vehicle : vehicle + ",求" + goods;

  if (f.price.empty()) {
    if (!f.price_wording.empty()) s += "," + f.price_wording;  // no dangling comma without a price
  } else {
    s += "," + f.price + "元/" + f.price_unit;
  }
  return s;
}

std::string AppendSentence(const std::string& text, const std::string& sentence) {
  return text.empty() ? sentence : text + ";" + sentence;
}

}  // namespace publish
