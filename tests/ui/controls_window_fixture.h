#pragma once
// A window holding one control of every kind (kControlsLayout) that records what happens to it,
// opened afresh for each test, its opening's events cleared.
#include <gtest/gtest.h>

#include <memory>

#include "ui/testing/app.h"
#include "window_fixture.h"

namespace ui::test {

class ControlsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSkinFile("controls.xml", kControlsLayout);
    w_ = std::make_unique<ui::testing::WindowDriver<RecordingWindow>>(
        app_.Open<RecordingWindow>("controls.xml"));
    ASSERT_TRUE(*w_) << (*w_)->LastError();
    (*w_)->events.clear();
  }
  RecordingWindow& W() { return w_->window(); }
  ui::testing::WindowDriver<RecordingWindow>& D() { return *w_; }

  ui::testing::App app_;
  std::unique_ptr<ui::testing::WindowDriver<RecordingWindow>> w_;
};

}  // namespace ui::test
