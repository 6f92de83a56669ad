#pragma once
// The contact of a notice: which of the profile's telephone numbers, company and real name go
// with it. The choice is remembered per account as one integer mask; the contact string is built
// from the ticked options.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace publish {

// Mask bits. Phone1 has none: it is always offered when the profile has one.
inline constexpr int32_t kMaskNetPhone = 1;
inline constexpr int32_t kMaskCompany = 2;
inline constexpr int32_t kMaskRealName = 4;
inline constexpr int32_t kMaskPhone2First = 8;    // 8, 16, 32, 64
inline constexpr int32_t kMaskMobileFirst = 128;  // 128, 256, 512, 1024
// The mask of an account without stored preferences: net phone, company, real name.
inline constexpr int32_t kDefaultContactMask = 7;
// Numbers of Phone2 and of Mobile offered as options.
inline constexpr size_t kContactSlots = 4;

inline int32_t Phone2Bit(size_t slot) {
  return kMaskPhone2First << slot;
}
inline int32_t MobileBit(size_t slot) {
  return kMaskMobileFirst << slot;
}

// The profile's contact fields.
struct ContactProfile {
  std::string phone1, net_phone, phone2, mobile, company, real_name;
};

// The options of one page: ticked or not, and the numbers their texts show.
struct ContactOptions {
  bool phone1 = false, net_phone = false, company = false, real_name = false;
  std::array<bool, kContactSlots> phone2{}, mobile{};
  std::array<std::string, kContactSlots> phone2_text, mobile_text;
};

struct Contact {
  std::string text;
  int32_t mask = 0;
  bool operator==(const Contact&) const = default;
};

// The numbers of a Phone2 or Mobile field that get options: the pieces split at " ", first four.
std::vector<std::string> ContactNumbers(const std::string& field);

// The contact string and mask of the ticked options. Without any ticked telephone the contact is
// every telephone field of the profile, separated by spaces (even when some are empty), so a
// notice never goes out without a number.
Contact BuildContact(const ContactProfile& profile, const ContactOptions& options);

}  // namespace publish
