/*
 * Test entry point: isolation is installed, Qt defaults to the offscreen platform unless one is
 * set, and the toolkit lives while all tests run.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "support/isolation.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::InstallIsolation();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::Toolkit toolkit(argc, argv);
  return RUN_ALL_TESTS();
}
