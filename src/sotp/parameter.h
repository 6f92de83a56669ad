#pragma once
// Named, typed protocol values (zavParameter) and the locked multimap that holds them by name
// (zavParameterMap). Offers the type codes with their wire names, the text form of a value, the
// in-place conversions between types and the typed reads used on received parameters.
// Values are UTF-8 inside the program; the message layer converts them at the wire.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace sotp {

enum ParamType : int32_t {
  kTypeInt = 0,
  kTypeBigint = 1,
  kTypeTime = 2,
  kTypeBoolean = 3,
  kTypeFloat = 4,
  kTypePointer = 5,
  kTypeString = 6,
  kTypeObject = 7,
  kTypeValueInfo = 8,
  kTypeVector = 9,
};

// Every parameter this system creates carries attribute 2; 0 refuses conversion and text
// assignment; 1 makes typed reads give their null values.
constexpr int32_t kAttrNormal = 2;
constexpr int32_t kAttrNull = 1;
constexpr int32_t kAttrLocked = 0;

// The wire name of a type code ("unknown" for any code outside 0..9).
const char* TypeName(int32_t code);
// The type code of a wire name; a name that is none of the ten known names counts as string.
int32_t TypeCodeOf(std::string_view name);

// Leading decimal number of a text: blanks, optional sign, digits (0 when there are none).
// Values beyond the range saturate.
int64_t LeadingInteger(std::string_view text);

struct zavParameter {
  std::string default_text;
  std::string name;
  int32_t type = kTypePointer;
  int32_t attribute = kAttrNormal;
  union Value {
    int32_t i32;
    int64_t i64;
    bool boolean;
    double real;
    const void* pointer;
  } value{.i64 = 0};
  std::string text;

  static zavParameter Text(std::string name, std::string text, int32_t attribute = kAttrNormal);
  static zavParameter Int(std::string name, int32_t value, int32_t attribute = kAttrNormal);
  static zavParameter Bigint(std::string name, int64_t value, int32_t attribute = kAttrNormal);
  static zavParameter Time(std::string name, int64_t value, int32_t attribute = kAttrNormal);
  static zavParameter Bool(std::string name, bool value, int32_t attribute = kAttrNormal);
  static zavParameter Float(std::string name, double value, int32_t attribute = kAttrNormal);
  static zavParameter Pointer(std::string name, const void* address, int32_t attribute = kAttrNormal);
  // What a lookup of an absent name yields: no name, pointer type, the address of an empty text.
  static zavParameter Empty();

  // Text form of the current value ("%d", "%lld", "true"/"false", "%f", the text, or empty).
  std::string AsText() const;
  // Converts the value in place through its text form; nothing when the attribute is 0 or the
  // type is already the new one. The text value is left as it was (except when converting to
  // string), so a received parameter keeps the text it came with.
  void ConvertTo(int32_t new_type);
  // Sets the text value unless the attribute is 0.
  void AssignText(std::string new_text);
};

// Typed reads of a parameter (on a copy, as the received map is never changed by a read).
int32_t ReadIntOf(const zavParameter& p);
int64_t ReadBigintOf(const zavParameter& p);
bool ReadBoolOf(const zavParameter& p);
double ReadFloatOf(const zavParameter& p);
std::string ReadTextOf(const zavParameter& p);
// The text a received parameter came with, whatever type it was announced as (ReadTextOf gives
// the text form of the converted value instead: "true" for a boolean "1", no leading zeros).
std::string ReceivedTextOf(const zavParameter& p);

// A standard multimap plus one lock taken by each of its own operations.
template <typename K, typename V>
class CLockMultiMap : public std::multimap<K, V> {
 public:
  CLockMultiMap() = default;
  CLockMultiMap(const CLockMultiMap& other) : std::multimap<K, V>(other.LockedCopy()) {}
  CLockMultiMap& operator=(const CLockMultiMap& other) {
    if (this != &other) {
      std::multimap<K, V> copy = other.LockedCopy();
      std::lock_guard<std::mutex> lock(mutex_);
      std::multimap<K, V>::operator=(std::move(copy));
    }
    return *this;
  }
  virtual ~CLockMultiMap() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::multimap<K, V>::clear();
  }

  std::multimap<K, V> LockedCopy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::multimap<K, V>(*this);
  }

 protected:
  mutable std::mutex mutex_;
};

// Parameters by name in ascending byte order of the name; equal names keep insertion order.
// Insert, Find, Remove, Clear and Size each hold the lock; iteration (begin/end) takes none and
// is for the map's owner only.
class zavParameterMap : public CLockMultiMap<std::string, zavParameter> {
 public:
  void Insert(zavParameter p);
  // Copy of the earliest inserted entry of that name; false when there is none.
  bool Find(const std::string& name, zavParameter* out) const;
  void Remove(const std::string& name);
  void Clear();
  size_t Size() const;
};

}  // namespace sotp
