// The entry point of the window tests: each case isolated like every test, on the offscreen
// platform unless a display was asked for, inside one toolkit for the whole run.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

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
