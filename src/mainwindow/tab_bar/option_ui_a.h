#pragma once
// COptionUIA: a closable tab of the main window's tab bar. An option button ("mainopt", group
// "switchTab") shows the title; a small close button sits in its top-right corner and raises
// "closeOption" with the tab as sender.
#include <string>

#include "ui/container.h"
#include "ui/controls/button.h"

namespace tab_bar {

inline constexpr char kTabOptionName[] = "mainopt";
inline constexpr char kTabGroup[] = "switchTab";
inline constexpr char kCloseOptionNotification[] = "closeOption";

// The close button of a tab. Its click raises "closeOption" from the tab once the click has been
// handled, so the handler may remove the tab.
class CCloseBtn : public ui::Button {
 public:
  CCloseBtn();
  void Activate() override;
};

class COptionUIA : public ui::HorizontalLayout {
 public:
  COptionUIA();

  // Sets the title: the option shows "  {f 宋体 15 bold} <title>{/f}".
  void SetText(const std::string& title) override;
  // The title (the option's text without the font markup around it).
  std::string Text() const override;

  ui::Option* MainOption() const { return option_; }
  CCloseBtn* CloseButton() const { return close_; }

  // Lays out the option, then puts the close button 12 x 12 in its top-right corner.
  void Arrange() override;

 private:
  ui::Option* option_ = nullptr;
  CCloseBtn* close_ = nullptr;
};

// The option markup of a title, and the title of an option text.
std::string TabOptionText(const std::string& title);
std::string TabTitle(const std::string& option_text);

}  // namespace tab_bar
