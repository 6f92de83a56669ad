/*
 * Splits the profile's Phone2 and Mobile fields into option slots and builds the contact string
 * and mask from the ticked options. Slot i's number is paired with Phone2Bit(i) or MobileBit(i).
 */
#include "mainwindow/publish/core/contact_choice.h"

#include "text/split.h"

namespace publish {

std::vector<std::string> ContactNumbers(const std::string& field) {
  std::vector<std::string> pieces = text::SplitPieces(field, " ");
  // Only the first kContactSlots pieces get options, matching the four mask bits per field. Later
  // numbers are dropped.
  if (pieces.size() > kContactSlots) pieces.resize(kContactSlots);
  return pieces;
}

Contact BuildContact(const ContactProfile& p, const ContactOptions& o) {
  Contact c;
  if (o.phone1) c.text = p.phone1;
  if (o.net_phone) {
    c.text += " " + p.net_phone;
    c.mask |= kMaskNetPhone;
  }
  for (size_t i = 0; i < kContactSlots; ++i) {
    if (o.phone2[i]) {
      c.text += " " + o.phone2_text[i];
      c.mask |= Phone2Bit(i);
    }
  }
  for (size_t i = 0; i < kContactSlots; ++i) {
    if (o.mobile[i]) {
      c.text += " " + o.mobile_text[i];
      c.mask |= MobileBit(i);
    }
  }
  // Trimming removes the leading space left when phone1 is unticked, so the empty check sees only
  // ticked telephones. Company and real name are appended after the check, so they alone never
  // count as a number.
  c.text = text::Trim(c.text);
  if (c.text.empty()) c.text = p.phone1 + " " + p.net_phone + " " + p.phone2 + " " + p.mobile;
  if (o.company) {
    c.text += "  " + p.company;
    c.mask |= kMaskCompany;
  }
  if (o.real_name) {
    c.text += "  " + p.real_name;
    c.mask |= kMaskRealName;
  }
  return c;
}

}  // namespace publish
