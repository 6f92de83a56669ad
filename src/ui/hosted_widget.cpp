#include "ui/hosted_widget.h"

#include <QWidget>

#include "ui/native_internal.h"

namespace ui {

HostedWidget::HostedWidget(Factory factory, std::string class_name)
    : Control(std::move(class_name)), factory_(std::move(factory)) {}

// The hosted widget is a child of the control's widget and goes with it.
HostedWidget::~HostedWidget() = default;

QWidget* HostedWidget::Hosted() {
  if (!made_) {
    made_ = true;
    hosted_ = factory_ ? factory_() : nullptr;
    factory_ = nullptr;
    if (hosted_) {
      QWidget* frame = WidgetOf(this);
      hosted_->setParent(frame);
      hosted_->setGeometry(0, 0, frame->width(), frame->height());
      hosted_->show();
    }
  }
  return hosted_;
}

void HostedWidget::OnResize() {
  const Rect area = LocalRect();
  if (!made_ && !area.Empty()) Hosted();  // first laid out: time to make it
  if (hosted_) hosted_->setGeometry(area.left, area.top, area.Width(), area.Height());
}

}  // namespace ui
