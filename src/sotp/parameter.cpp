/*
 * Implements typed protocol values and the locked map that holds them. A parameter carries a name,
 * a type code, an attribute, a union value and a separate text. The constructors fill one union
 * member, AsText renders the current value, and ConvertTo rewrites the value by parsing a text
 * form with LeadingInteger or LeadingFloat. The Read*Of functions convert a copy, so the stored
 * parameter never changes. zavParameterMap wraps multimap operations in one mutex and keeps equal
 * names in insertion order.
 */
#include "sotp/parameter.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace sotp {
namespace {

// Indexed by type code 0..9; TypeName and TypeCodeOf depend on this order matching ParamType.
constexpr const char* kTypeNames[] = {"int",     "bigint", "time",   "boolean",   "float",
                                      "pointer", "string", "object", "valueinfo", "vector"};

// The empty text whose address an empty parameter carries.
const std::string& EmptyText() {
  // A function-local static: one instance, built on first use, whose address stays valid for the
  // whole process.
  static const std::string empty;
  return empty;
}

size_t SkipBlanks(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  return i;
}

double LeadingFloat(std::string_view t) {
  size_t i = SkipBlanks(t);
  bool negative = false;
  // The sign is taken here because std::from_chars does not accept a leading '+'.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  double v = 0.0;
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
  // Text with no number yields 0.0.
  if (r.ec != std::errc()) {
    if (r.ec != std::errc::result_out_of_range) return 0.0;
  }
  return negative ? -v : v;
}

zavParameter Make(std::string name, int32_t type, int32_t attribute) {
  zavParameter p;
  p.name = std::move(name);
  p.type = type;
  p.attribute = attribute;
  return p;
}

}  // namespace

const char* TypeName(int32_t code) {
  if (code < 0 || code > kTypeVector) return "unknown";
  return kTypeNames[code];
}

int32_t TypeCodeOf(std::string_view name) {
  // Every received parameter passes here: pick the one candidate by the first letter.
  if (name.empty()) return kTypeString;
  int32_t code;
  switch (name[0]) {
    case 'i':
      code = kTypeInt;
      break;
    case 'b':
      // A 'b' followed by 'i' can only be bigint; any other 'b' name is tried as boolean.
      code = name.size() > 1 && name[1] == 'i' ? kTypeBigint : kTypeBoolean;
      break;
    case 't':
      code = kTypeTime;
      break;
    case 'f':
      code = kTypeFloat;
      break;
    case 'p':
      code = kTypePointer;
      break;
    case 's':
      code = kTypeString;
      break;
    case 'o':
      code = kTypeObject;
      break;
    case 'v':
      code = name.size() > 1 && name[1] == 'a' ? kTypeValueInfo : kTypeVector;
      break;
    default:
      return kTypeString;
  }
  // The first letter only picks a candidate and the full name must still match, so "bool" or
  // "integer" fall back to string.
  return name == kTypeNames[code] ? code : kTypeString;
}

int64_t LeadingInteger(std::string_view t) {
  size_t i = SkipBlanks(t);
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  uint64_t magnitude = 0;
  // The negative side allows one more, so a magnitude of 2^63 can stand for INT64_MIN.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(t[i] - '0');
    // Once past the limit, the value is clamped and the remaining digits are skipped.
    if (magnitude > limit) {
      magnitude = limit;
      for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      }
      break;
    }
  }
  // Negating 2^63 as int64 would overflow, so that magnitude returns the minimum directly, as for
  // "-9223372036854775808".
  if (negative)
    return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                            : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

zavParameter zavParameter::Text(std::string name, std::string text, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeString, attribute);
  p.text = std::move(text);
  return p;
}

zavParameter zavParameter::Int(std::string name, int32_t value, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeInt, attribute);
  p.value.i32 = value;
  return p;
}

zavParameter zavParameter::Bigint(std::string name, int64_t value, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeBigint, attribute);
  p.value.i64 = value;
  return p;
}

zavParameter zavParameter::Time(std::string name, int64_t value, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeTime, attribute);
  p.value.i64 = value;
  return p;
}

zavParameter zavParameter::Bool(std::string name, bool value, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeBoolean, attribute);
  p.value.boolean = value;
  return p;
}

zavParameter zavParameter::Float(std::string name, double value, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypeFloat, attribute);
  p.value.real = value;
  return p;
}

zavParameter zavParameter::Pointer(std::string name, const void* address, int32_t attribute) {
  zavParameter p = Make(std::move(name), kTypePointer, attribute);
  p.value.pointer = address;
  return p;
}

// Pointer type with an empty name and the address of the shared empty text.
zavParameter zavParameter::Empty() {
  return Pointer("", &EmptyText(), kAttrNormal);
}

std::string zavParameter::AsText() const {
  // 400 bytes holds the fixed form of the largest double with six decimals, about 316 characters.
  char buffer[400];
  switch (type) {
    case kTypeInt:
      return std::to_string(value.i32);
    case kTypeBigint:
    case kTypeTime:
      return std::to_string(value.i64);
    case kTypeBoolean:
      return value.boolean ? "true" : "false";
    case kTypeFloat: {
      // Six decimals as "%f", independent of the process locale.
      auto r = std::to_chars(buffer, buffer + sizeof buffer, value.real, std::chars_format::fixed, 6);
      return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.000000");
    }
    case kTypeString:
      return text;
    // Pointer, object, valueinfo and vector have no text form.
    default:
      return std::string();
  }
}

void zavParameter::ConvertTo(int32_t new_type) {
  if (attribute == kAttrLocked || type == new_type) return;
  // A string converts from its own text; other types through their text form.
  std::string other_form;
  // Only non-string types need a rendered form; a string is parsed from its own text.
  if (type != kTypeString) other_form = AsText();
  const std::string_view form = type == kTypeString ? std::string_view(text) : std::string_view(other_form);
  switch (new_type) {
    case kTypeInt:
      // The whole union is zeroed first, so the bytes past the 32-bit member keep nothing from the
      // earlier value.
      value.i64 = 0;
      value.i32 = static_cast<int32_t>(LeadingInteger(form));
      break;
    case kTypeBigint:
    case kTypeTime:
      value.i64 = LeadingInteger(form);
      break;
    case kTypeBoolean:
      value.i64 = 0;
      // Only empty text, "false" and "0" give false; "no" or "00" read as true.
      value.boolean = !(form.empty() || form == "false" || form == "0");
      break;
    case kTypeFloat:
      value.real = LeadingFloat(form);
      break;
    case kTypePointer:
      // A pointer cannot be rebuilt from text, so converting to pointer clears it.
      value.pointer = nullptr;
      break;
    case kTypeString:
      text = std::string(form);
      break;
    default:
      break;
  }
  // The type changes even for object, valueinfo or vector targets, whose union value is left as it
  // was.
  type = new_type;
}

void zavParameter::AssignText(std::string new_text) {
  if (attribute != kAttrLocked) text = std::move(new_text);
}

int32_t ReadIntOf(const zavParameter& p) {
  zavParameter copy = p;
  // A locked parameter does not convert; its type stays and the read gives 0.
  if (copy.type != kTypeInt) copy.ConvertTo(kTypeInt);
  // A null attribute reads as -1 here, while the other typed reads give 0, 0.0 or false.
  if (copy.attribute == kAttrNull) return -1;
  return copy.type == kTypeInt ? copy.value.i32 : 0;
}

int64_t ReadBigintOf(const zavParameter& p) {
  zavParameter copy = p;
  // Reads through the time type. Bigint and time share the 64-bit member, so a bigint converts
  // through its decimal text to the same number.
  if (copy.type != kTypeTime) copy.ConvertTo(kTypeTime);
  if (copy.attribute == kAttrNull) return 0;
  return copy.type == kTypeTime ? copy.value.i64 : 0;
}

bool ReadBoolOf(const zavParameter& p) {
  zavParameter copy = p;
  if (copy.type != kTypeBoolean) copy.ConvertTo(kTypeBoolean);
  if (copy.attribute == kAttrNull) return false;
  return copy.type == kTypeBoolean && copy.value.boolean;
}

double ReadFloatOf(const zavParameter& p) {
  zavParameter copy = p;
  if (copy.type != kTypeFloat) copy.ConvertTo(kTypeFloat);
  if (copy.attribute == kAttrNull) return 0.0;
  return copy.type == kTypeFloat ? copy.value.real : 0.0;
}

std::string ReadTextOf(const zavParameter& p) {
  // A null string yields its default_text instead of its text.
  if (p.type == kTypeString) return p.attribute == kAttrNull ? p.default_text : p.text;
  return p.AsText();
}

std::string ReceivedTextOf(const zavParameter& p) {
  // Received parameters are built as texts and then converted (message.cpp).
  return p.text;
}

void zavParameterMap::Insert(zavParameter p) {
  // The key is copied before p is moved into the entry.
  std::string key = p.name;
  std::lock_guard<std::mutex> lock(mutex_);
  // Placed as close as possible before end(): after the existing entries of an equal name, so
  // the earliest inserted stays first.
  emplace_hint(end(), std::move(key), std::move(p));
}

bool zavParameterMap::Find(const std::string& name, zavParameter* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = find(name);
  if (it == end()) return false;
  // find() may land on any of the equal keys; the earliest inserted is the lower bound.
  it = lower_bound(name);
  // The entry is copied while the lock is still held.
  if (out) *out = it->second;
  return true;
}

void zavParameterMap::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  erase(name);
}

void zavParameterMap::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  clear();
}

size_t zavParameterMap::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return size();
}

}  // namespace sotp
