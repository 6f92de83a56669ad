// Renders the layouts of the skin with fixture data to PNG files, offscreen, so what the user
// sees can be looked at without a display. Usage: screenshot_runner [output folder]
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/skin_folder.h"
#include "ui/testing/app.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace {

// A window that only shows a layout: no service, no behaviour.
class LayoutPreview : public ui::Window {
 public:
  // Stores the class name and layout file that the two overrides below hand back to ui::Window, so
  // one preview class can stand in for any layout.
  LayoutPreview(std::string class_name, std::string layout)
      : class_name_(std::move(class_name)), layout_(std::move(layout)) {}
  std::string ClassName() const override { return class_name_; }
  std::string LayoutFile() const override { return layout_; }

 private:
  std::string class_name_;
  std::string layout_;
};

// Check-box captions in the toolkit's markup; the checked ones draw cell 0 of the six-cell image
// strip before the text.
const char* kSaveChecked = "{l}{i imagelist.checkbox.png 6 0}保存密码{/l}";
// The unchecked caption draws no image but leaves a gap of 21, the width of one cell in the
// imagelist.checkbox.png strip that the skin generator draws.
const char* kAutoUnchecked = "{l}{x 21}自动登录{/l}";
const char* kAutoChecked = "{l}{i imagelist.checkbox.png 6 0}自动登录{/l}";

// Returns false without a screenshot when Create fails, printing the window's last error;
// otherwise returns the result of saving the screenshot, which is reported on stdout either way.
bool Render(const std::string& class_name, const std::string& layout, const std::filesystem::path& file,
            const std::function<void(ui::Window&)>& fill) {
  LayoutPreview window(class_name, layout);
  if (!window.Create(nullptr)) {
    std::fprintf(stderr, "%s\n", window.LastError().c_str());
    return false;
  }
  window.Show();
  // Pending events are handled once before fill looks up controls in the shown window, and once
  // more afterwards so the changes fill makes are handled before SaveScreenshot reads the window.
  QCoreApplication::processEvents();
  fill(window);
  QCoreApplication::processEvents();
  bool ok = ui::testing::SaveScreenshot(window, file);
  std::printf("%s %s\n", ok ? "wrote" : "cannot write", file.string().c_str());
  return ok;
}

// Every lookup is guarded, so a name the layout lacks is skipped instead of failing the render.
// Each check-box tag follows its caption, 1 with a checked caption and 0 with the unchecked one.
void FillLogin(ui::Window& w, bool server_panel) {
  if (auto* user = w.Find<ui::Edit>("usernameedit")) user->SetText("demo");
  if (auto* pwd = w.Find<ui::Edit>("pwdedit")) pwd->SetText("secret");
  if (auto* combo = w.Find<ui::Combo>("username")) {
    combo->AddItem("demo");
    combo->AddItem("清除历史记录...");
  }
  if (auto* save = w.Find<ui::Button>("savepwdchk")) {
    save->SetTag(1);
    save->SetText(kSaveChecked);
  }
  if (auto* autologin = w.Find<ui::Button>("autologinchk")) {
    autologin->SetTag(server_panel ? 1 : 0);
    autologin->SetText(server_panel ? kAutoChecked : kAutoUnchecked);
  }
  // Only the server variant checks auto login, shows ippanel, fills the address and selects
  // onlythisip, which is what sets its screenshot apart from the plain login one.
  if (server_panel) {
    if (auto* panel = w.FindControl("ippanel")) panel->SetVisible(true);
    if (auto* ip = w.Find<ui::Edit>("ipedit")) ip->SetText("10.0.0.1");
    if (auto* only = w.Find<ui::Option>("onlythisip")) only->Selected(true, false);
  }
}

// The images of the skin in the places the system uses them: tabs with close buttons, city-tree
// rows with expanders, a selected list row, menu marks. The layout is a fixture of this runner.
const char* kGalleryLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,330">
  <Font id="0" name="宋体" size="12" default="true"/>
  <Font id="1" name="微软雅黑" size="13"/>
  <VerticalLayout bkcolor="#FFFFFFFF" inset="8,8,8,8" childpadding="8">
    <HorizontalLayout height="38" bkcolor="#FFE8EEF4">
      <Option name="tab1" group="tabs" width="110" showhtml="true" selected="true" align="left" textpadding="12,0,0,0"
              textcolor="#FF447AA1" text="{f 微软雅黑 13}城市列表{/f}"
              normalimage="file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'"
              hotimage="file='bitmap.tab.png' source='28,0,43,38' corner='6,10,8,10'"
              selectedimage="file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'"/>
      <Option name="tab2" group="tabs" width="110" showhtml="true" align="left" textpadding="12,0,0,0"
              textcolor="#FF447AA1" text="{f 微软雅黑 13}官方网站{/f}"
              normalimage="file='bitmap.tab.png' source='4,0,19,38' corner='6,10,8,10'"
              hotimage="file='bitmap.tab.png' source='28,0,43,38' corner='6,10,8,10'"
              selectedimage="file='bitmap.tab.png' source='49,0,71,38' corner='8,10,10,10'"/>
      <Button name="close1" width="12" height="12" padding="4,13,0,0" normalimage="file='tab_close.png' source='0,0,12,12'"/>
      <Button name="close2" width="12" height="12" padding="4,13,0,0" normalimage="file='tab_close.png' source='12,0,24,12'"/>
      <Button name="close3" width="12" height="12" padding="4,13,0,0" normalimage="file='tab_close.png' source='24,0,36,12'"/>
    </HorizontalLayout>
    <List name="tree" height="112" itemheight="28" itemshowhtml="true" itemselectedbkcolor="#00000000">
      <ListLabelElement name="p1" bkimage="file='tree_top.png' corner='2,1,2,1' fade='100'" text="&lt;x 22>{f 微软雅黑 13 bold}{c #FF7EAAD4}城市列表{/c}{/f}"/>
      <ListLabelElement name="p2" text="&lt;x 6>&lt;x 24>&lt;a>&lt;i tree_expand.png 2 1>&lt;/a>河北"/>
      <ListLabelElement name="p3" text="&lt;x 6>&lt;x 24>&lt;x 24>石家庄"/>
      <ListLabelElement name="p4" bkimage="file='tree_hot.bmp' corner='2,1,2,1'" text="&lt;x 6>&lt;x 24>&lt;a>&lt;i tree_expand.png 2 0>&lt;/a>山东"/>
    </List>
    <Label height="22" showhtml="true" text="{i menu_select.png}{/i}铃声提醒   {i checkbox_p.png}{/i} 搜索提示音"/>
    <Label height="22" showhtml="true" text="{i imagelist.checkbox.png 6 0}{i imagelist.checkbox.png 6 1}{i imagelist.checkbox.png 6 2}{i imagelist.checkbox.png 6 3}{i imagelist.checkbox.png 6 4}{i imagelist.checkbox.png 6 5}"/>
    <HorizontalLayout height="64"><Control width="64" bkimage="app_icon.png"/><Control/></HorizontalLayout>
  </VerticalLayout>
</Window>)";

}  // namespace

int main(int argc, char** argv) {
  // Chooses the offscreen platform only when the caller has not set one, and does so before
  // ui::Toolkit is built from argc and argv, because Qt reads this variable when its application
  // object starts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::Toolkit toolkit(argc, argv);
  std::filesystem::path out = argc > 1 ? argv[1] : "screenshots";
  std::filesystem::create_directories(out);

  // The skin is installed into a temporary folder that QTemporaryDir deletes when main returns, so
  // the installed files last only for this run.
  QTemporaryDir data;
  auto installed = ui::Toolkit::InstallSkin(data.path().toStdString(), VOVUZOZO_SKIN_SOURCE);
  if (!installed.ok()) {
    std::fprintf(stderr, "%s\n", installed.error.c_str());
    return 1;
  }
  // Each later Render sits before && ok, so it still runs after an earlier failure, while ok ends
  // false if any render fails.
  bool ok =
      Render("LoginDialog", "logindialog.xml", out / "login.png", [](ui::Window& w) { FillLogin(w, false); });
  ok = Render("LoginDialog", "logindialog.xml", out / "login_server_panel.png",
              [](ui::Window& w) { FillLogin(w, true); }) &&
       ok;
  // The gallery layout is written into the installed skin's folder, so this must follow
  // InstallSkin; Render then loads it by file name like the real layouts.
  std::ofstream(ui::CurrentSkinFolder() / "gallery.xml") << kGalleryLayout;
  ok = Render("Gallery", "gallery.xml", out / "skin_gallery.png", [](ui::Window&) {}) && ok;
  // Exit status 1 means at least one layout did not render or save.
  return ok ? 0 : 1;
}
