/*
 * Turns a profile answer into label texts for the user information window. A fixed table pairs
 * each label control with a wire parameter. ProfileLabels reads each parameter as text and applies
 * the two empty-value rules, yielding the labels in the table's order.
 */
#include "mainwindow/user_info/core/profile_labels.h"

#include "sotp/message.h"
#include "sotp/wire_names.h"

namespace user_info {
namespace {

struct LabelRow {
  const char* control;
  const char* parameter;
};

// The order of this table is the order of the result.
constexpr LabelRow kLabels[] = {
    {"txtuserrank", sotp::wire::kRank},         {"txtusercity", sotp::wire::kCity},
    {"txtcreditsite", sotp::wire::kCreditSite}, {"txtyellowpage", sotp::wire::kYellowPages},
    {"txtphone1", sotp::wire::kPhone1},         {"txtphone2", sotp::wire::kPhone2},
    {"txtmobile", sotp::wire::kMobile},         {"txtnetphone", sotp::wire::kNetPhone},
    {"txtusername", sotp::wire::kName},         {"txtrealname", sotp::wire::kRealName},
    {"txtcompany", sotp::wire::kCompany},       {"txtaddress", sotp::wire::kAddress},
    {"txtwebsite", sotp::wire::kWebSite},
};

// Shown in place of an empty web site.
constexpr char kEmptyWebSite[] = "http://";

}  // namespace

std::vector<LabelText> ProfileLabels(const sotp::CPPSotp2& answer) {
  std::vector<LabelText> labels;
  for (const LabelRow& row : kLabels) {
    std::string text = answer.ReadText(row.parameter);
    const std::string control = row.control;
    // An empty credit site is left out, so the label keeps the text it already had.
    if (control == "txtcreditsite" && text.empty()) continue;
    if (control == "txtwebsite" && text.empty()) text = kEmptyWebSite;
    labels.push_back({control, std::move(text)});
  }
  return labels;
}

}  // namespace user_info
