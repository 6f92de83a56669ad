#include "mainwindow/tab_bar/option_ui_a.h"

namespace tab_bar {
namespace {

constexpr char kTitlePrefix[] = "  {f 宋体 15 bold} ";
constexpr char kTitleSuffix[] = "{/f}";
constexpr char kCloseTooltip[] = "关闭 ";  // followed by the tab's title
constexpr int kCloseSize = 12;
constexpr int kCloseRightInset = 17;  // from the option's right edge to the button's left edge
constexpr int kCloseTopInset = 5;

std::string RemoveAll(std::string text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

}  // namespace

std::string TabOptionText(const std::string& title) {
  return kTitlePrefix + title + kTitleSuffix;
}

std::string TabTitle(const std::string& option_text) {
  return RemoveAll(RemoveAll(option_text, kTitlePrefix), kTitleSuffix);
}

CCloseBtn::CCloseBtn() {
  SetAttribute("normalimage", "file='tab_close.png' source='0,0,12,12'");
  SetAttribute("hotimage", "file='tab_close.png' source='12,0,24,12'");
  SetAttribute("pushedimage", "file='tab_close.png' source='24,0,36,12'");
  SetAttribute("float", "true");
}

void CCloseBtn::Activate() {
  // The handler removes the tab and with it this button; the click has to be over first.
  RunLater([this] {
    if (ui::Container* tab = Parent()) tab->Notify(kCloseOptionNotification);
  });
}

COptionUIA::COptionUIA() {
  auto option = std::make_unique<ui::Option>();
  option->SetAttribute("name", kTabOptionName);
  option->SetAttribute("group", kTabGroup);
  option->SetAttribute("showhtml", "true");
  option->SetAttribute("align", "left");
  option->SetAttribute("textcolor", "#FF447AA1");
  option->SetAttribute("normalimage", "file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'");
  option->SetAttribute("hotimage", "file='bitmap.tab.png' source='28,0,43,38' corner='6,10,8,10'");
  option->SetAttribute("selectedimage", "file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'");
  option_ = static_cast<ui::Option*>(Add(std::move(option)));
  close_ = static_cast<CCloseBtn*>(Add(std::make_unique<CCloseBtn>()));
}

void COptionUIA::SetText(const std::string& title) {
  if (option_) option_->SetText(TabOptionText(title));
  // An image without words: the tooltip names the button, for the pointer and a screen reader.
  if (close_) close_->SetToolTip(kCloseTooltip + title);
}

std::string COptionUIA::Text() const {
  return option_ ? TabTitle(option_->Text()) : std::string();
}

void COptionUIA::Arrange() {
  HorizontalLayout::Arrange();
  if (!option_ || !close_) return;
  const ui::Rect o = option_->Pos();
  const ui::Rect wanted{o.right - kCloseRightInset, o.top + kCloseTopInset,
                        o.right - kCloseRightInset + kCloseSize, o.top + kCloseTopInset + kCloseSize};
  if (close_->LayoutInfo().float_pos == wanted) return;
  // Setting the position lays the tab out again, which then finds the button in place.
  close_->SetAttribute("pos", std::to_string(wanted.left) + "," + std::to_string(wanted.top) + "," +
                                  std::to_string(wanted.right) + "," + std::to_string(wanted.bottom));
}

}  // namespace tab_bar
