#pragma once
// AboutDialog: the small modal window of the main menu's "关于我们..." with the provider's
// website (a text advert that opens it), the version and the provider's names.
#include <string>

#include "ui/window.h"

namespace popups {

class AboutDialog : public ui::Window {
 public:
  std::string ClassName() const override { return "AboutDialog"; }
  std::string LayoutFile() const override { return "aboutdialog.xml"; }
  std::unique_ptr<ui::Control> CreateControl(const std::string& class_name) override;
  void Notify(const ui::Notification& n) override;
  bool KeyPressed(const ui::KeyEvent& key) override;

 private:
  void OnInit();
};

// The version line of the window.
std::string AboutVersionMarkup();

// Runs the About window modally over the owner, titled "关于我们"; returns its close result.
int ShowAboutDialog(ui::Window* owner);

}  // namespace popups
