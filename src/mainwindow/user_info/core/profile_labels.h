#pragma once
// Which label of the user information window shows which profile parameter, and the two rules of
// the table: an empty web site shows "http://", an empty credit site leaves its label alone.
#include <string>
#include <vector>

namespace sotp {
class CPPSotp2;
}

namespace user_info {

// The fixed width every filled label takes.
inline constexpr int kLabelWidth = 200;

struct LabelText {
  std::string control;
  std::string text;
  bool operator==(const LabelText&) const = default;
};

// The labels to fill from a profile answer, in the table's order; a label left alone is absent.
// Parameters are read as text; an absent one gives an empty text.
std::vector<LabelText> ProfileLabels(const sotp::CPPSotp2& answer);

}  // namespace user_info
