#pragma once
// ui::HostedWidget: the one sanctioned way to show a Qt component inside a window (the web page of
// a web tab). Everywhere else, code outside src/ui sees no Qt type: windows and the system's own
// controls are written against the ui:: API. A file that includes this header may include the Qt
// headers of the component it hosts, and only that file; the build's include check lets it.
//
// The control takes a factory instead of a widget, so a heavy component (a web engine) is made
// only when the control is first laid out in a window. The control owns the widget and keeps it
// filling the control's area; it goes with the control.
//
//   auto page = std::make_unique<ui::HostedWidget>([] { return new QWebEngineView; });
//   tab_pages->Add(std::move(page));
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/control.h"

namespace ui {

class HostedWidget : public Control {
 public:
  using Factory = std::function<QWidget*()>;

  explicit HostedWidget(Factory factory, std::string class_name = "HostedWidget");
  ~HostedWidget() override;

  // The hosted widget, made now when it was not yet; nullptr when the factory gave none.
  QWidget* Hosted();
  bool IsMade() const { return made_; }

  void OnResize() override;

 private:
  Factory factory_;
  QPointer<QWidget> hosted_;  // a child of the control's widget
  bool made_ = false;
};

}  // namespace ui
