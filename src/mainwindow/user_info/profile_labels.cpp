#include "mainwindow/user_info/profile_labels.h"

#include "sotp/message.h"

namespace user_info {
namespace {

struct LabelRow {
  const char* control;
  const char* parameter;
};

// The order of these rows is the order of the returned list.
constexpr LabelRow kLabels[] = {
    {"txtuserrank", "Rank"},          {"txtusercity", "City"},     {"txtcreditsite", "CreditSite"},
    {"txtyellowpage", "YellowPages"}, {"txtphone1", "Phone1"},     {"txtphone2", "Phone2"},
    {"txtmobile", "Mobile"},          {"txtnetphone", "NetPhone"}, {"txtusername", "Name"},
    {"txtrealname", "RealName"},      {"txtcompany", "Company"},   {"txtaddress", "Address"},
    {"txtwebsite", "WebSite"},
};

constexpr char kEmptyWebSite[] = "http://";

}  // namespace

std::vector<LabelText> ProfileLabels(const sotp::CPPSotp2& answer) {
  std::vector<LabelText> labels;
  for (const LabelRow& row : kLabels) {
    std::string text = answer.ReadText(row.parameter);
    const std::string control = row.control;
    if (control == "txtcreditsite" && text.empty()) continue;
    if (control == "txtwebsite" && text.empty()) text = kEmptyWebSite;
    labels.push_back({control, std::move(text)});
  }
  return labels;
}

}  // namespace user_info
