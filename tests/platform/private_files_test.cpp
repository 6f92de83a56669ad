/*
 * Checks that the private-files helpers leave folders at 0700 and files at 0600 whatever the
 * process umask. Existing contents are tightened by clearing the group and other bits while
 * keeping the owner's, and symbolic links are not followed. A path that cannot be made private is
 * reported as an error. Modes are read with lstat, so a link is reported as itself.
 */
#include "platform/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/isolation.h"

namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 01000000;  // no such object: matches no mode
  return info.st_mode & 07777;
}

// Sets the umask for one scope.
class Umask {
 public:
  // umask returns the previous mask, which the destructor restores so later tests see the usual
  // one.
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(PrivateFilesTest, NewFolderAndFileArePrivateWhateverTheUmask) {
  // 022 is the common mask, 0 would leave new objects open to everyone, and 077 already makes them
  // private.
  for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const fs::path folder = testsupport::MakeTempDir("umask" + std::to_string(mask)) / "share" / "VOVuzozo";
    Umask scoped(mask);
    ASSERT_FALSE(platform::CreatePrivateFolder(folder / ""));
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Only the last folder is made private; under umask 022 the parent gets 0777 & ~022 = 0755.
    EXPECT_EQ(ModeOf(folder.parent_path()), 0777u & ~mask) << "parents are made as usual";
    ASSERT_FALSE(platform::PreparePrivateFile(folder / "VUVedaza.db"));
    EXPECT_EQ(ModeOf(folder / "VUVedaza.db"), 0600u);
  }
}

TEST(PrivateFilesTest, ExistingFolderAndContentsAreTightened) {
  const fs::path folder = testsupport::MakeTempDir("old") / "VOVuzozo";
  fs::create_directories(folder / "Skin" / "default");
  std::ofstream(folder / "VUVedaza.db") << "store";
  std::ofstream(folder / "VUVedaza.db-journal") << "journal";
  std::ofstream(folder / "Skin" / "default" / "bg.png") << "image";
  std::ofstream(folder / "installer.run") << "program";
  // The link points outside the folder, and tightening the folder must leave the link's target
  // unchanged.
  fs::create_symlink("/etc/hostname", folder / "link");
  struct Entry {
    fs::path path;
    unsigned before, after;
  };
  // Each after mode keeps the owner's bits and drops the rest, so 0444 becomes 0400 and 0755
  // becomes 0700.
  const Entry entries[] = {
      {folder, 0755, 0700},
      {folder / "VUVedaza.db", 0644, 0600},
      {folder / "VUVedaza.db-journal", 0666, 0600},
      {folder / "Skin", 0775, 0700},
      {folder / "Skin" / "default" / "bg.png", 0444, 0400},
      {folder / "installer.run", 0755, 0700},  // the owner may still run it
  };
  for (const Entry& e : entries) ASSERT_EQ(chmod(e.path.c_str(), e.before), 0) << e.path;
  const unsigned target_before = ModeOf("/etc/hostname");

  ASSERT_FALSE(platform::CreatePrivateFolder(folder));
  ASSERT_FALSE(platform::TightenFolderContents(folder));
  for (const Entry& e : entries) EXPECT_EQ(ModeOf(e.path), e.after) << e.path;
  EXPECT_EQ(ModeOf("/etc/hostname"), target_before) << "a link is not followed";

  // Preparing a file that already exists keeps it at 0600.
  ASSERT_FALSE(platform::PreparePrivateFile(folder / "VUVedaza.db"));
  EXPECT_EQ(ModeOf(folder / "VUVedaza.db"), 0600u);
}

TEST(PrivateFilesTest, WhatCannotBeMadePrivateIsAnError) {
  const fs::path base = testsupport::MakeTempDir("errors");
  std::ofstream(base / "plain") << "a file";
  // A regular file where the folder should be, and a missing parent folder, are both errors.
  EXPECT_TRUE(platform::CreatePrivateFolder(base / "plain"));
  EXPECT_TRUE(platform::PreparePrivateFile(base / "missing" / "VUVedaza.db"));
  EXPECT_TRUE(platform::TightenFolderContents(base / "missing"));
}

}  // namespace
