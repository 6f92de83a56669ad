/*
 * Exercises the key-file format behind the install record and desktop entries. FormatKeyFile
 * escapes each value so that it reads back unchanged. ReadKeyFileValue looks only in the named
 * group and takes the last assignment of a key. The install-record and desktop-entry tests write
 * real files into the case folder and compare their exact text. That text includes the trailing
 * separator added to a program folder and the Exec quoting, which the key-file layer then escapes
 * a second time.
 */
#include "platform/key_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/desktop_entry.h"
#include "platform/folders.h"
#include "platform/install_record.h"
#include "support/isolation.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps any carriage returns, so comparisons see the bytes exactly as written.
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(KeyFile, ValuesSurviveEscaping) {
  const std::string values[] = {"plain",
                                " leading space",
                                "trailing ",
                                "back\\slash",
                                "line\nbreak\ttab\rreturn",
                                "\xE9\x97\xBB\xE6\xB4\x9B",
                                ""};
  for (const auto& value : values) {
    const std::string text = platform::FormatKeyFile({{"G", {{"K", value}, {"Other", "x"}}}});
    EXPECT_EQ(text.find('\n'), text.find("]\n") + 1) << "one line per entry";
    EXPECT_EQ(platform::ReadKeyFileValue(text, "G", "K"), value) << text;
  }
}

TEST(KeyFile, ReadsOnlyTheNamedGroup) {
  // The text mixes CRLF and LF endings, a comment, a blank line, spaces around '=', a repeated key
  // and a line with no '='.
  const std::string text = "# comment\r\n[A]\r\nPath=/a/\r\n\r\n[B]\nPath = /b/\nPath=/b2/\n[C]\nNoEquals\n";
  EXPECT_EQ(platform::ReadKeyFileValue(text, "A", "Path"), "/a/");
  EXPECT_EQ(platform::ReadKeyFileValue(text, "B", "Path"), "/b2/") << "the last occurrence wins";
  // A group without the key and a group that does not exist both read as an empty string.
  EXPECT_EQ(platform::ReadKeyFileValue(text, "C", "Path"), "");
  EXPECT_EQ(platform::ReadKeyFileValue(text, "D", "Path"), "");
}

TEST(InstallRecord, RecordsTheProgramFolderWithTrailingSeparator) {
  const auto file = platform::InstallRecordFile();
  // The record lives under the case's own config folder and does not exist yet, so reading it
  // gives an empty path.
  EXPECT_EQ(file, testsupport::CaseDir() / "config" / "VOVuzozo" / "install.conf");
  EXPECT_TRUE(platform::ReadInstallRecord(file).empty());

  // A false result means the write succeeded; the folder had no trailing slash, so the next line
  // expects one to be appended.
  ASSERT_FALSE(platform::WriteInstallRecord(file, "/opt/freight client"));
  EXPECT_EQ(ReadAll(file), "[Install]\nPath=/opt/freight client/\n");
  // The backslash survives the round trip, and the path, which already ends in '/', gets no second
  // separator.
  ASSERT_FALSE(platform::WriteInstallRecord(file, "/opt/new\\place/"));
  EXPECT_EQ(platform::ReadInstallRecord(file), "/opt/new\\place/");
}

TEST(DesktopEntry, ExecArgumentQuoting) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  // Inside double quotes, $, backtick, double quote and backslash each get a backslash, and % is
  // doubled to %%.
  const Case cases[] = {
      {"/opt/app/vovuzozo", "\"/opt/app/vovuzozo\""},
      {"/opt/my app/vovuzozo", "\"/opt/my app/vovuzozo\""},
      {"/opt/$HOME`x`/\"q\"", "\"/opt/\\$HOME\\`x\\`/\\\"q\\\"\""},
      {"/opt/100%/a\\b", "\"/opt/100%%/a\\\\b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuoteExecArgument(c.argument), c.quoted);
}

TEST(DesktopEntry, WritesARunnableEntry) {
  const auto desktop = testsupport::MakeTempDir("Desktop");
  const auto file = desktop / "\xE9\x97\xBB.desktop";
  const platform::DesktopEntry entry{"\xE9\x97\xBB", "/opt/a b/vovuzozo", "/opt/a b/"};
  ASSERT_FALSE(platform::WriteDesktopEntry(file, entry));
  const std::string text = ReadAll(file);
  // Exec keeps the quoted program path, while Path has its trailing slash dropped.
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=\xE9\x97\xBB\n"
            "Exec=\"/opt/a b/vovuzozo\"\nPath=/opt/a b\nTerminal=false\n");
  // A backslash in the path is escaped twice: once for the Exec quoting, once for the file.
  const platform::DesktopEntry odd{"x", "/opt/a\\b/run", "/opt/a\\b"};
  // Reading Exec back undoes only the file-level escaping, which leaves the doubled backslash of
  // the Exec quoting.
  EXPECT_EQ(platform::ReadKeyFileValue(platform::FormatDesktopEntry(odd), "Desktop Entry", "Exec"),
            "\"/opt/a\\\\b/run\"");
  // The written entry must be executable by its owner.
  EXPECT_EQ((std::filesystem::status(file).permissions() & std::filesystem::perms::owner_exec),
            std::filesystem::perms::owner_exec);
}

}  // namespace
