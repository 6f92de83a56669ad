/*
 * Checks the parameter value type and its keyed collection through their public behavior. The
 * tests cover how each type code renders as text, how type codes map to names and back, and how
 * text values read as int, bigint, bool and float. They also cover in-place conversion limited by
 * attributes, the empty parameter, and the map's ordering, duplicate handling, lookup and removal.
 * Values are built with the static factories and compared with what the read functions return.
 */
#include "sotp/parameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sotp {
namespace {

TEST(ParameterTest, TextFormOfEachType) {
  struct Case {
    zavParameter p;
    std::string text;
  };
  const std::vector<Case> cases = {
      {zavParameter::Int("a", -42), "-42"},
      {zavParameter::Bigint("a", 12345678901234LL), "12345678901234"},
      {zavParameter::Time("a", 4294967296LL), "4294967296"},
      {zavParameter::Bool("a", true), "true"},
      {zavParameter::Bool("a", false), "false"},
      {zavParameter::Float("a", 2.5), "2.500000"},
      {zavParameter::Float("a", -0.125), "-0.125000"},
      {zavParameter::Pointer("a", &cases), ""},
      {zavParameter::Text("a", "货源 x"), "货源 x"},
  };
  // The type name in the failure message identifies which case failed.
  for (const Case& c : cases) EXPECT_EQ(c.p.AsText(), c.text) << TypeName(c.p.type);
  zavParameter object = zavParameter::Text("a", "payload");
  // Copying a text parameter and changing only its type shows that object, valueinfo, vector and
  // the out-of-range code 42 all render as empty text, even though the text field still holds
  // "payload".
  for (int32_t t : {int32_t{kTypeObject}, int32_t{kTypeValueInfo}, int32_t{kTypeVector}, int32_t{42}}) {
    zavParameter copy = object;
    copy.type = t;
    EXPECT_EQ(copy.AsText(), "") << t;
  }
}

TEST(ParameterTest, TypeNamesBothWays) {
  const char* names[] = {"int",     "bigint", "time",   "boolean",   "float",
                         "pointer", "string", "object", "valueinfo", "vector"};
  // The index into names is the type code, so codes 0 through 9 must round-trip through TypeName
  // and TypeCodeOf.
  for (int32_t code = 0; code < 10; ++code) {
    EXPECT_STREQ(TypeName(code), names[code]);
    EXPECT_EQ(TypeCodeOf(names[code]), code);
  }
  EXPECT_STREQ(TypeName(10), "unknown");
  EXPECT_STREQ(TypeName(-1), "unknown");
  // Any name outside the table falls back to kTypeString, including "unknown", which TypeName
  // itself returns, so the round trip only holds for valid codes.
  EXPECT_EQ(TypeCodeOf("text"), kTypeString);
  EXPECT_EQ(TypeCodeOf("INT"), kTypeString);  // names are case-sensitive
  EXPECT_EQ(TypeCodeOf("unknown"), kTypeString);
}

TEST(ParameterTest, ConversionsFromText) {
  struct Case {
    std::string text;
    int32_t as_int;
    int64_t as_big;
    bool as_bool;
    double as_float;
  };
  // Bool reads every non-empty text except "false" and "0" as true. Numeric reads skip leading
  // whitespace, take a sign, and stop at the first character that does not fit the number.
  const std::vector<Case> cases = {
      {"true", 0, 0, true, 0.0},
      {"false", 0, 0, false, 0.0},
      {"0", 0, 0, false, 0.0},
      {"", 0, 0, false, 0.0},
      {"no", 0, 0, true, 0.0},
      {"-7", -7, -7, true, -7.0},
      {"abc", 0, 0, true, 0.0},
      {"12abc", 12, 12, true, 12.0},
      {"  +8", 8, 8, true, 8.0},
      {"\t-3.75x", -3, -3, true, -3.75},
      {"9876543210123", static_cast<int32_t>(9876543210123LL), 9876543210123LL, true, 9876543210123.0},
      {"-9223372036854775808", 0, INT64_MIN, true, -9223372036854775808.0},
  };
  for (const Case& c : cases) {
    const zavParameter p = zavParameter::Text("x", c.text);
    EXPECT_EQ(ReadIntOf(p), c.as_int) << c.text;
    EXPECT_EQ(ReadBigintOf(p), c.as_big) << c.text;
    EXPECT_EQ(ReadBoolOf(p), c.as_bool) << c.text;
    EXPECT_DOUBLE_EQ(ReadFloatOf(p), c.as_float) << c.text;
    EXPECT_EQ(ReadTextOf(p), c.text);
  }
}

TEST(ParameterTest, ConvertInPlaceAndAttributes) {
  zavParameter p = zavParameter::Int("n", 15);
  // Converting to string rewrites the text from the value, here 15 to "15". Converting to pointer
  // leaves a null pointer that renders as empty text.
  p.ConvertTo(kTypeString);
  EXPECT_EQ(p.type, kTypeString);
  EXPECT_EQ(p.text, "15");
  p.ConvertTo(kTypePointer);
  EXPECT_EQ(p.value.pointer, nullptr);
  EXPECT_EQ(p.AsText(), "");
  p.ConvertTo(kTypeObject);
  EXPECT_EQ(p.type, kTypeObject);

  zavParameter locked = zavParameter::Text("n", "5", kAttrLocked);
  locked.ConvertTo(kTypeInt);
  EXPECT_EQ(locked.type, kTypeString);  // attribute 0 refuses conversion
  locked.AssignText("6");
  EXPECT_EQ(locked.text, "5");  // and text assignment

  // With kAttrNull the reads ignore the stored text "5": int gives -1, bigint, bool and float give
  // zero values, and text gives default_text.
  zavParameter null_value = zavParameter::Text("n", "5", kAttrNull);
  null_value.default_text = "fallback";
  EXPECT_EQ(ReadIntOf(null_value), -1);
  EXPECT_EQ(ReadBigintOf(null_value), 0);
  EXPECT_FALSE(ReadBoolOf(null_value));
  EXPECT_EQ(ReadFloatOf(null_value), 0.0);
  EXPECT_EQ(ReadTextOf(null_value), "fallback");
}

TEST(ParameterTest, EmptyParameterReadsAsNothing) {
  const zavParameter e = zavParameter::Empty();
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.type, kTypePointer);
  EXPECT_EQ(e.attribute, kAttrNormal);
  // The empty parameter is pointer-typed with a non-null pointer, yet every read gives a zero or
  // empty value.
  EXPECT_NE(e.value.pointer, nullptr);
  EXPECT_EQ(ReadIntOf(e), 0);
  EXPECT_EQ(ReadBigintOf(e), 0);
  EXPECT_FALSE(ReadBoolOf(e));
  EXPECT_EQ(ReadFloatOf(e), 0.0);
  EXPECT_EQ(ReadTextOf(e), "");
}

TEST(ParameterMapTest, OrderDuplicatesFindRemove) {
  zavParameterMap map;
  // Iteration follows sorted name order, not insertion order, so "City" comes before "CityID",
  // then "Msg", then "Tel".
  for (const char* name : {"Tel", "City", "CityID", "Msg"}) map.Insert(zavParameter::Text(name, name));
  std::vector<std::string> order;
  for (const auto& [name, p] : map) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"City", "CityID", "Msg", "Tel"}));

  // All three same-name inserts are kept, giving a size of 4 + 3 = 7. Find returns the first one
  // inserted, and a single Remove drops all three.
  map.Insert(zavParameter::Int("Page", 1));
  map.Insert(zavParameter::Int("Page", 2));
  map.Insert(zavParameter::Int("Page", 3));
  zavParameter found;
  ASSERT_TRUE(map.Find("Page", &found));
  EXPECT_EQ(found.value.i32, 1);
  EXPECT_EQ(map.Size(), 7u);
  map.Remove("Page");
  EXPECT_FALSE(map.Find("Page", &found));
  EXPECT_FALSE(map.Find("city", &found));  // exact, case-sensitive
  EXPECT_EQ(map.Size(), 4u);

  // The copy is independent: clearing the original leaves the copy's 4 entries intact.
  zavParameterMap copy = map;
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(copy.Size(), 4u);
}

}  // namespace
}  // namespace sotp
