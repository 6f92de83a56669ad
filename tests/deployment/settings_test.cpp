/*
 * Checks the deployment settings: the built-in defaults, INI text that overrides only the keys it
 * names, warnings for unknown keys and sections, and errors that name the file, line or key of a
 * bad value. It also covers loading the file named by an environment variable, and a missing file
 * failing.
 */
#include "deployment/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/isolation.h"

namespace {

// Pins every built-in value. Changing a default means changing this test too.
TEST(Deployment, DefaultsCarryTheProgramKeys) {
  auto d = deployment::Defaults();
  EXPECT_EQ(d.store_password, "482605317");
  EXPECT_EQ(d.transport_key, "k3pxw7ra9,mqtzhe");
  EXPECT_EQ(d.legacy_key, ":::5274-19038462");
  EXPECT_EQ(d.port, 8010);
  EXPECT_EQ(d.echo_port, 6299);
  EXPECT_EQ(d.web_port, 8888);
  EXPECT_EQ(d.report_port, 80);
}

TEST(Deployment, FileOverridesOnlyWhatItNames) {
  // A line starting with ';' is skipped and spaces around '=' are allowed. Keys the text does not
  // name, such as echo_port and store_password, keep their defaults.
  auto r = deployment::LoadFromText(
      "; local demo\n[service]\nservers=127.0.0.1|127.0.0.2\nport = 18010\n"
      "[web]\nhost=127.0.0.1\n[links]\nmenu2_1=http://127.0.0.1/x\n",
      "demo.ini");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.settings.servers, "127.0.0.1|127.0.0.2");
  EXPECT_EQ(r.settings.port, 18010);
  EXPECT_EQ(r.settings.echo_port, 6299);
  EXPECT_EQ(r.settings.web_host, "127.0.0.1");
  EXPECT_EQ(r.settings.links.at("menu2_1"), "http://127.0.0.1/x");
  EXPECT_EQ(r.settings.store_password, "482605317");
}

TEST(Deployment, UnknownKeysAreReportedBadValuesAreErrors) {
  // Unknown names are only warnings, in file order, and the load stays ok.
  auto warn = deployment::LoadFromText("[service]\nportt=1\n[colour]\nx=1\n", "a.ini");
  ASSERT_TRUE(warn.ok());
  ASSERT_EQ(warn.warnings.size(), 2u);
  EXPECT_NE(warn.warnings[0].find("unknown key [service] portt"), std::string::npos);
  EXPECT_NE(warn.warnings[1].find("unknown section [colour]"), std::string::npos);

  struct Case {
    std::string ini;
    std::string mentions;
  };
  // Each bad value must make the load fail. The error mentions the section and key, and for the
  // first case the file and line as "a.ini:2". A port of 70000 is above 65535. A malformed header
  // or a line without '=' is reported by its line.
  const Case bad[] = {
      {"[service]\nport=70000\n", "a.ini:2: [service] port"},
      {"[service]\necho_port=x\n", "[service] echo_port"},
      {"[service]\nservers=1.2.3.4|example\n", "[service] servers"},
      {"[keys]\ntransport_key=short\n", "[keys] transport_key"},
      {"[keys]\nupdate_public_key=zz\n", "[keys] update_public_key"},
      {"[service\n", "line 1"},
      {"just words\n", "line 1"},
  };
  for (const auto& c : bad) {
    auto r = deployment::LoadFromText(c.ini, "a.ini");
    EXPECT_FALSE(r.ok()) << c.ini;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}

TEST(Deployment, EnvironmentNamesTheFile) {
  auto file = testsupport::MakeTempDir("d") / "deploy.ini";
  std::ofstream(file) << "[web]\nport=9999\n";
  // The variable is removed right after the load so that later tests don't see it.
  setenv("VOVUZOZO_DEPLOYMENT", file.c_str(), 1);
  auto r = deployment::LoadFromEnvironment();
  unsetenv("VOVUZOZO_DEPLOYMENT");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.settings.web_port, 9999);

  auto missing = deployment::LoadFromFile(file.parent_path() / "none.ini");
  EXPECT_FALSE(missing.ok());
}

}  // namespace
