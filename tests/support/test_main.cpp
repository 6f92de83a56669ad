/*
 * Runs all tests after parsing gtest flags and installing per-case folder isolation.
 */
#include <gtest/gtest.h>

#include "support/isolation.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::InstallIsolation();
  return RUN_ALL_TESTS();
}
