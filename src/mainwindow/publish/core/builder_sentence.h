#pragma once
// The builder of the first compose page: route, goods, vehicle and price fields become one
// standard sentence, e.g. "石家庄->北京,有钢材20吨,求2辆9.6米高栏车,3000元/吨".
#include <string>

namespace publish {

// The district combos' item that stands for no district.
inline constexpr char kNoDistrict[] = "无";

struct BuilderFields {
  bool freight = true;  // goods looking for a vehicle; false: a vehicle looking for goods
  std::string from_city, from_district;
  std::string to_city, to_district;
  std::string goods, goods_quantity, goods_unit;
  std::string vehicle_count, vehicle_length, vehicle_type;
  std::string price, price_unit, price_wording;
};

std::string BuilderSentence(const BuilderFields& fields);

// The notice text after adding a sentence: existing text gets ";" before it.
std::string AppendSentence(const std::string& text, const std::string& sentence);

}  // namespace publish
