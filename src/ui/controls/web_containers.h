#pragma once
// "ActiveX" and "WebBrowser": places for embedded web pages. The web tabs put their page widget
// inside; until then they are plain containers.
#include "ui/container.h"

namespace ui {

class ActiveX : public Container {
 public:
  ActiveX() : Container("ActiveX") {}

 protected:
  explicit ActiveX(std::string class_name) : Container(std::move(class_name)) {}
  AttributeStatus SetAttr(const std::string& name, const std::string& value) override {
    if (name == "clsid" || name == "delaycreate" || name == "modulename" || name == "homepage" ||
        name == "autonavi") {
      return AttributeStatus::kApplied;
    }
    return Container::SetAttr(name, value);
  }
};

class WebBrowser : public ActiveX {
 public:
  WebBrowser() : ActiveX("WebBrowser") {}
};

}  // namespace ui
