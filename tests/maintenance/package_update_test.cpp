// A client installed by the package manager: whether it may replace itself, and what the user
// is told when a newer version exists.
#include "maintenance/package_update.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/isolation.h"

namespace maintenance {
namespace {

TEST(PackageUpdate, OnlyAnExistingExecutableInAWritableFolderOutsideThePackagesCanBeReplaced) {
  const auto folder = testsupport::MakeTempDir("bin");
  std::ofstream(folder / "vovuzozo") << "program";
  struct Case {
    std::filesystem::path executable;
    bool replaceable;
  };
  const Case cases[] = {
      {folder / "vovuzozo", true},
      {folder / "missing", false},
      {folder / "no folder" / "vovuzozo", false},
      {"", false},
      // Installed by the package manager: never replaced, even by root, who may write there.
      {"/usr/bin/env", false},
      {"/usr/local/../bin/env", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanReplaceExecutable(c.executable), c.replaceable) << c.executable;
}

TEST(PackageUpdate, TheUserLearnsTheVersionAndThePackageManagersCommand) {
  const std::string named = PackageUpdateText("1.0.3.6");
  EXPECT_NE(named.find("（1.0.3.6）"), std::string::npos) << named;
  EXPECT_NE(named.find("sudo apt update && sudo apt install --only-upgrade vovuzozo"), std::string::npos)
      << named;
  const std::string unnamed = PackageUpdateText("");
  EXPECT_EQ(unnamed.find("（"), std::string::npos) << unnamed;
  EXPECT_NE(unnamed.find("发现有新版本的客户端。"), std::string::npos) << unnamed;
}

}  // namespace
}  // namespace maintenance
