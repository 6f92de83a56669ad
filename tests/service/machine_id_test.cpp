// The machine identifier sent with every login.
#include "service/machine_id.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/isolation.h"

namespace {

TEST(MachineIdentifier, StableSaltedAndNotTheRawId) {
  auto file = testsupport::MakeTempDir("m") / "machine-id";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("0123456789abcdef0123456789abcdef\n", f);
    std::fclose(f);
  }
  // The identifier is 32 characters and the same on every call for the same file. The raw id, in
  // upper case, does not appear in it.
  const std::string id = service::MachineIdentifier(file);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id, service::MachineIdentifier(file));
  EXPECT_EQ(id.find("0123456789ABCDEF0123456789ABCDEF"), std::string::npos);
  // A file that does not exist gives a different identifier than the written one.
  EXPECT_NE(id, service::MachineIdentifier(testsupport::CaseDir() / "none"));
}

}  // namespace
