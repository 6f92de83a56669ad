#include <gtest/gtest.h>

#include <QApplication>

#include "support/isolation.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::InstallIsolation();
  // Listing the tests (CTest's discovery) runs without the test environment: stay headless.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::Toolkit toolkit(argc, argv);
  return RUN_ALL_TESTS();
}
