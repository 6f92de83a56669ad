/*
 * Runs the modal About window. On init it fills the "website" text advert with the deployment's
 * website link, then sets the version line and the provider's two names. It closes with result 1
 * on the close button or on Return.
 */
#include "mainwindow/popups/about_dialog.h"

#include "deployment/settings.h"
#include "mainwindow/popups/text_ads.h"
#include "service/web_endpoints.h"
#include "text/split.h"
#include "ui/dialogs.h"

namespace popups {
namespace {

constexpr const char* kProviderNameChs = "货运信息服务中心";
constexpr const char* kProviderNameEng = "Freight Information Service Centre";
constexpr ui::Color kWebsiteColor = 0xFF0E7FCF;
constexpr int kWebsiteFontSize = 14;

// Gives an empty string when the deployment has no "website" link, so the advert then shows and
// links nothing.
std::string WebsiteAddress() {
  const auto& links = deployment::Current().links;
  auto it = links.find("website");
  return it == links.end() ? std::string() : it->second;
}

}  // namespace

std::string AboutVersionMarkup() {
  // Puts the client version constant in place of the KT_VERSION placeholder.
  return text::ReplaceAll("{f 微软雅黑 14} 版本：KT_VERSION{/f}", "KT_VERSION", service::kClientVersion);
}

// Every control class the layout names is built by the text-advert factory, which is what lets
// OnInit find "website" as a CTextAdElementUI.
std::unique_ptr<ui::Control> AboutDialog::CreateControl(const std::string& class_name) {
  return CreateTextAdControl(class_name);
}

void AboutDialog::Notify(const ui::Notification& n) {
  if (n.type == "windowinit") {
    OnInit();
  } else if (n.type == "click" && n.sender && n.sender->Name() == "closebtn") {
    Close(1);
  }
}

bool AboutDialog::KeyPressed(const ui::KeyEvent& key) {
  if (key.key == ui::KeyEvent::Key::kReturn) {
    Close(1);
    return true;
  }
  // Escape returns true, so it is consumed without closing the window; other keys return false.
  return key.key == ui::KeyEvent::Key::kEscape;  // swallowed
}

void AboutDialog::OnInit() {
  // Each lookup is checked, so a control missing from the layout is skipped.
  if (auto* website = Find<CTextAdElementUI>("website")) {
    const std::string address = WebsiteAddress();
    website->SetAttribute("padding", "10,0,0,0");
    website->SetFontSize(kWebsiteFontSize);
    website->SetTextColor(kWebsiteColor);
    website->SetText(address);
    website->SetLink(address);
  }
  if (auto* version = FindControl("txtVersion")) version->SetText(AboutVersionMarkup());
  if (auto* chs = FindControl("txtCompanyChs"))
    chs->SetText(std::string("{f 微软雅黑 13}") + kProviderNameChs + "{/f}");
  if (auto* eng = FindControl("txtCompanyEng"))
    eng->SetText(std::string("{f 微软雅黑 11}") + kProviderNameEng + "{/f}");
}

int ShowAboutDialog(ui::Window* owner) {
  AboutDialog about;
  // A failed Create returns -1 without running the modal loop.
  if (!about.Create(owner, ui::WindowOptions{"关于我们"})) return -1;
  return ui::RunModal(about, owner);
}

}  // namespace popups
