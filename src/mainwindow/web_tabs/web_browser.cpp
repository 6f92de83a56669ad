// The browser controls of web tabs and advert panels. Their view is the web engine's, which the
// engine plugin makes (engine/browser_engine.h); without the plugin the control shows why there
// is no page.
#include "mainwindow/web_tabs/web_browser.h"

#include <QLabel>
#include <QString>
#include <memory>

#include "mainwindow/web_tabs/core/user_gesture_gate.h"
#include "mainwindow/web_tabs/engine/browser_engine.h"
#include "mainwindow/web_tabs/engine/web_engine_loader.h"
#include "platform/clock.h"
#include "ui/hosted_widget.h"

namespace web_tabs {
namespace {

constexpr char kBrowserClass[] = "WebBrowser";

// The notice is made fresh on each call and returned as the view in place of the engine's page.
QWidget* MissingEngineNotice() {
  auto* notice = new QLabel(QString::fromUtf8(kWebEngineMissingText));
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  return notice;
}

class CWebBrowserUI : public ui::HostedWidget, public BrowserCommands {
 public:
  // The lambda captures this, so the view is built by this object's MakeView when the hosted
  // widget makes it. No open_outside means an ordinary tab browser with no gesture gate.
  explicit CWebBrowserUI(OpenOutside open_outside = {})
      : ui::HostedWidget([this] { return MakeView(); }, kBrowserClass),
        open_outside_(std::move(open_outside)) {}

  void GoBack() override { Command(BrowserCommand::kBack); }
  void GoForward() override { Command(BrowserCommand::kForward); }
  void Reload() override { Command(BrowserCommand::kReload); }
  void Stop() override { Command(BrowserCommand::kStop); }

 protected:
  // Kept for the view, which reads them when it is made.
  ui::AttributeStatus SetAttr(const std::string& name, const std::string& value) override {
    // "homepage" is accepted with any value, the empty one included. "autonavi" accepts only
    // exactly "true" or "false", so "TRUE" or "1" is kBadValue. Other names go to the base class.
    if (name == "homepage") return ui::AttributeStatus::kApplied;
    if (name == "autonavi") {
      return value == "true" || value == "false" ? ui::AttributeStatus::kApplied
                                                 : ui::AttributeStatus::kBadValue;
    }
    return ui::HostedWidget::SetAttr(name, value);
  }

 private:
  void Command(BrowserCommand command) {
    // A command before the view is made, or while only the missing-engine notice is shown, is
    // dropped silently.
    if (engine_ && IsMade()) engine_->Command(Hosted(), command);
  }

  QWidget* MakeView() {
    // When no engine is loaded, engine_ stays null, which keeps Command inert for this view.
    engine_ = LoadedWebEngine();
    if (!engine_) return MissingEngineNotice();
    BrowserViewOptions options;
    // The home page reaches the engine only when autonavi is exactly "true"; otherwise the view
    // opens with no address.
    if (Attribute("autonavi") == "true") options.homepage = Attribute("homepage");
    if (open_outside_) {
      // One gate per view, shared by both lambdas. take_gesture answers from what user_acted
      // recorded, both stamped with the same clock.
      auto gate = std::make_shared<UserGestureGate>();
      options.open_outside = open_outside_;
      options.user_acted = [gate] { gate->UserActed(platform::DefaultClock().TickMs()); };
      options.take_gesture = [gate] { return gate->TakeGesture(platform::DefaultClock().TickMs()); };
    }
    return engine_->MakeView(options);
  }

  OpenOutside open_outside_;
  BrowserEngine* engine_ = nullptr;
};

}  // namespace

std::unique_ptr<ui::Control> CreateWebBrowser() {
  return std::make_unique<CWebBrowserUI>();
}

std::unique_ptr<ui::Control> CreateAdvertBrowser(const std::string& address, OpenOutside open_outside) {
  auto browser = std::make_unique<CWebBrowserUI>(std::move(open_outside));
  // Both attributes are set before any view exists, so MakeView finds them when it runs.
  browser->SetAttribute("homepage", address);
  browser->SetAttribute("autonavi", "true");
  return browser;
}

void StartBrowser(ui::Control& browser) {
  // Calling Hosted forces the view to be made now. A control that is not a HostedWidget is left
  // alone.
  if (auto* hosted = dynamic_cast<ui::HostedWidget*>(&browser)) hosted->Hosted();
}

BrowserCommands* CommandsOf(ui::Control* control) {
  // Succeeds only for controls that also derive from BrowserCommands, which here means
  // CWebBrowserUI.
  return dynamic_cast<BrowserCommands*>(control);
}

}  // namespace web_tabs
