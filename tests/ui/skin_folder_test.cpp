/*
 * Checks how skin files are found and installed: SkinFolderIn picks the skin folder under a data
 * folder, FindFileInFolder and IsNameInsideFolder match file names without regard to case while
 * refusing names that leave the folder, and InstallSkin copies an installed skin into the data
 * folder, counting copied and unchanged files. The last test does the same through Toolkit, whose
 * installed folder comes from an environment variable.
 */
#include "ui/skin_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/isolation.h"
#include "ui/toolkit.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  // Creates any missing parent folders first, so tests can write into nested paths directly.
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SkinFolder, NamesAreComparedWithoutCase) {
  fs::path data = testsupport::MakeTempDir("data");
  // With no skin folder yet, the lowercase name is returned.
  EXPECT_EQ(SkinFolderIn(data), data / "skin");
  fs::create_directories(data / "Skin");
  Write(data / "Skin" / "LoginDialog.XML", "x");
  EXPECT_EQ(SkinFolderIn(data), data / "Skin");
  EXPECT_EQ(FindFileInFolder(data / "Skin", "logindialog.xml"), data / "Skin" / "LoginDialog.XML");
  // A name not on disk still yields the joined path rather than an empty one.
  EXPECT_EQ(FindFileInFolder(data / "Skin", "absent.png"), data / "Skin" / "absent.png");
}

TEST(SkinFolder, NamesThatWouldLeaveTheFolderAreRefused) {
  fs::path data = testsupport::MakeTempDir("data");
  Write(data / "secret.png", "x");
  Write(data / "skin" / "sub" / "ok.png", "x");
  // Only a whole .. component counts as a climb, so a..b.png stays inside; the empty name and
  // absolute paths are refused too.
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"ok.png", true},
      {"sub/ok.png", true},
      {"./ok.png", true},
      {"a..b.png", true},
      {"", false},
      {"/etc/hostname", false},
      {"../secret.png", false},
      {"sub/../../secret.png", false},
      {"sub/..", false},
      {"..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNameInsideFolder(c.name), c.inside) << c.name;
    if (!c.inside) {
      // Refused names yield an empty path.
      EXPECT_EQ(FindFileInFolder(data / "skin", c.name), fs::path()) << c.name;
    }
  }
  // Case matching does not reach into a folder part: the existing sub/ok.png is not found for
  // SUB/ok.png, and the plain join comes back.
  EXPECT_EQ(FindFileInFolder(data / "skin", "SUB/ok.png"), data / "skin" / "SUB/ok.png");  // absent, inside
  EXPECT_EQ(FindFileInFolder(data / "skin", "sub/ok.png"), data / "skin" / "sub" / "ok.png");
}

TEST(SkinFolder, InstallCopiesMissingAndOlderFilesOnly) {
  fs::path installed = testsupport::MakeTempDir("installed");
  fs::path data = testsupport::MakeTempDir("data");
  Write(installed / "a.xml", "new a");
  Write(installed / "b.png", "new b");
  Write(installed / "sub" / "c.png", "new c");

  SkinInstallResult first = InstallSkin(installed, data);
  ASSERT_TRUE(first.ok()) << first.error;
  // The first run copies all three files, the one in a subfolder included.
  EXPECT_EQ(first.copied, 3);
  EXPECT_EQ(Read(data / "skin" / "sub" / "c.png"), "new c");

  // Nothing changed: nothing copied.
  SkinInstallResult again = InstallSkin(installed, data);
  EXPECT_EQ(again.copied, 0);
  EXPECT_EQ(again.unchanged, 3);

  // An older copy in the data folder is replaced; a newer one and extra files are kept.
  auto now = fs::file_time_type::clock::now();
  Write(data / "skin" / "a.xml", "old a");
  fs::last_write_time(data / "skin" / "a.xml", now - std::chrono::hours(1));
  fs::last_write_time(installed / "a.xml", now);
  Write(data / "skin" / "b.png", "user's b");
  fs::last_write_time(data / "skin" / "b.png", now + std::chrono::hours(1));
  Write(data / "skin" / "extra.png", "extra");
  SkinInstallResult update = InstallSkin(installed, data);
  ASSERT_TRUE(update.ok()) << update.error;
  EXPECT_EQ(update.copied, 1);
  EXPECT_EQ(Read(data / "skin" / "a.xml"), "new a");
  EXPECT_EQ(Read(data / "skin" / "b.png"), "user's b");
  EXPECT_EQ(Read(data / "skin" / "extra.png"), "extra");
  // No a.xml.partial is left in the skin folder after the copy.
  EXPECT_FALSE(fs::exists(data / "skin" / "a.xml.partial"));
}

TEST(SkinFolder, MissingInstalledSkinIsAnError) {
  SkinInstallResult r = InstallSkin(testsupport::CaseDir() / "nothing", testsupport::MakeTempDir("data"));
  EXPECT_FALSE(r.ok());
  // The error names the missing folder.
  EXPECT_NE(r.error.find("nothing"), std::string::npos);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(ToolkitSkin, InstallsTheConfiguredSkinAndReadsFromTheDataFolderCopy) {
  namespace fs = std::filesystem;
  fs::path installed = testsupport::MakeTempDir("installed");
  std::ofstream(installed / "menu1.xml") << "<Menu/>";
  setenv("VOVUZOZO_SKIN_DIR", installed.c_str(), 1);
  EXPECT_EQ(Toolkit::InstalledSkinFolder(), installed);

  fs::path data = testsupport::MakeTempDir("data");
  fs::create_directories(data / "SKIN");  // an existing folder in another case is the skin folder
  SkinInstallResult r = Toolkit::InstallSkin(data);
  // Cleared before the ASSERT below, which can return early, so the variable does not reach later
  // tests.
  unsetenv("VOVUZOZO_SKIN_DIR");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(CurrentSkinFolder(), data / "SKIN");
  EXPECT_TRUE(fs::exists(data / "SKIN" / "menu1.xml"));
  // SkinFile resolves the name without regard to case inside the data folder's copy.
  EXPECT_EQ(SkinFile("MENU1.XML"), data / "SKIN" / "menu1.xml");
  EXPECT_EQ(Toolkit::ResourceRoot(), data);
}

}  // namespace
}  // namespace ui
