// Renders the layouts of the skin with fixture data to PNG files, offscreen, so what the user
// sees can be looked at without a display. Usage: screenshot_runner [output folder]
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace {

// A window that only shows a layout: no service, no behaviour.
class LayoutPreview : public ui::Window {
 public:
  LayoutPreview(std::string class_name, std::string layout) : class_name_(std::move(class_name)), layout_(std::move(layout)) {}
  std::string ClassName() const override { return class_name_; }
  std::string LayoutFile() const override { return layout_; }

 private:
  std::string class_name_;
  std::string layout_;
};

const char* kSaveChecked = "{l}{i imagelist.checkbox.png 6 0}保存密码{/l}";
const char* kAutoUnchecked = "{l}{x 21}自动登录{/l}";
const char* kAutoChecked = "{l}{i imagelist.checkbox.png 6 0}自动登录{/l}";

bool Render(const std::string& class_name, const std::string& layout, const std::filesystem::path& file,
            const std::function<void(ui::Window&)>& fill) {
  LayoutPreview window(class_name, layout);
  if (!window.Create(nullptr)) {
    std::fprintf(stderr, "%s\n", window.LastError().c_str());
    return false;
  }
  window.Show();
  QCoreApplication::processEvents();
  fill(window);
  QCoreApplication::processEvents();
  bool ok = window.Widget()->grab().save(QString::fromStdString(file.string()), "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "cannot write", file.string().c_str());
  return ok;
}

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
  if (server_panel) {
    if (auto* panel = w.FindControl("ippanel")) panel->SetVisible(true);
    if (auto* ip = w.Find<ui::Edit>("ipedit")) ip->SetText("10.0.0.1");
    if (auto* only = w.Find<ui::Option>("onlythisip")) only->Selected(true, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::Toolkit toolkit(argc, argv);
  std::filesystem::path out = argc > 1 ? argv[1] : "screenshots";
  std::filesystem::create_directories(out);

  QTemporaryDir data;
  auto installed = ui::Toolkit::InstallSkin(data.path().toStdString(), VOVUZOZO_SKIN_SOURCE);
  if (!installed.ok()) {
    std::fprintf(stderr, "%s\n", installed.error.c_str());
    return 1;
  }
  bool ok = Render("LoginDialog", "logindialog.xml", out / "login.png", [](ui::Window& w) { FillLogin(w, false); });
  ok = Render("LoginDialog", "logindialog.xml", out / "login_server_panel.png",
              [](ui::Window& w) { FillLogin(w, true); }) &&
       ok;
  return ok ? 0 : 1;
}
