#pragma once
#include <span>
#include <string_view>

// The built-in place tables, in UTF-8, as constant data: nothing is built at run time.
namespace places {

// The province table: 32 lines "province|city$city$...$", capital first, in table order.
std::span<const std::string_view> ProvinceLines();

// The district table: 379 lines "city|district$district$...$" (a line may end right after "|").
std::span<const std::string_view> DistrictLines();

// The area-code table as one text: "$name#code$name#code..." with no "$" after the last entry.
std::string_view AreaCodeText();

}  // namespace places
