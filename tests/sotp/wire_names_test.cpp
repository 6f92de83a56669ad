// The protocol's parameter names are spelled once: sotp/wire_names.h lists every name it defines,
// and no source file of the client (src/) or of freightd (server/) writes one of them as a quoted
// literal. Where the same word names a field of another format (a desktop entry key, a JSON or
// form field), the file and word are listed below with that format.
#include "sotp/wire_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/isolation.h"

namespace {

namespace fs = std::filesystem;

// Files that define the names and so must spell them as literals; SourceFiles leaves them out of
// the scan.
constexpr const char* kSchemaFiles[] = {"src/sotp/wire_names.h", "src/sotp/vocabulary.h"};

struct OtherFormat {
  const char* file;
  const char* word;
  const char* format;
};
// Each entry exempts one quoted word in one file, matched by path relative to the source root. The
// last test also fails when an entry matches nothing, so the list cannot keep entries that no
// longer apply.
constexpr OtherFormat kOtherFormats[] = {
    {"src/platform/desktop_entry.cpp", "Type", "desktop entry key"},
    {"src/platform/desktop_entry.cpp", "Name", "desktop entry key"},
    {"src/mainwindow/popups/popup_advert_document.cpp", "Content", "advert document field"},
    {"src/mainwindow/popups/popup_advert_document.h", "Content", "advert document field"},
    {"server/demo_adverts.cpp", "Content", "advert document field"},
    {"server/demo_adverts.h", "Content", "advert document field"},
    {"src/crash/multipart_body.cpp", "Machine", "crash report form field"},
    {"server/http/crash_reports.cpp", "Machine", "crash report form field"},
    {"src/maintenance/update_answer.cpp", "VerCode", "update answer JSON field"},
    {"src/maintenance/update_answer.h", "VerCode", "update answer JSON field"},
    {"server/http/admin_http.cpp", "VerCode", "update answer JSON field"},
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty text.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "line: \"word\"" for each quoted occurrence of one of `names` in `text`.
std::vector<std::string> QuotedNames(const std::string& text, const std::set<std::string>& names) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  int number = 0;
  // Lines are numbered from 1. A line holding two different names gives two hits, but one name
  // quoted twice on a line gives only one.
  for (std::string line; std::getline(lines, line);) {
    ++number;
    for (const std::string& name : names)
      if (line.find('"' + name + '"') != std::string::npos)
        found.push_back(std::to_string(number) + ": \"" + name + "\"");
  }
  return found;
}

// The set drops duplicates, which is why the first test compares the array's size separately.
std::set<std::string> SchemaNames() {
  return {std::begin(sotp::wire::kParameterNames), std::end(sotp::wire::kParameterNames)};
}

// Relative path -> text of every .cpp and .h file under src/ and server/, schema files left out.
std::vector<std::pair<std::string, std::string>> SourceFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  // Both roots are scanned recursively; a missing directory makes the iterator throw and fails the
  // test.
  const fs::path root = testsupport::SourceDir();
  for (const char* top : {"src", "server"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      // Skips directories and every file that is neither .cpp nor .h.
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // Forward slashes on every platform, so the path compares equal to the entries in
      // kSchemaFiles and kOtherFormats.
      const std::string relative = entry.path().lexically_relative(root).generic_string();
      if (std::find(std::begin(kSchemaFiles), std::end(kSchemaFiles), relative) != std::end(kSchemaFiles))
        continue;
      files.emplace_back(relative, ReadFile(entry.path()));
    }
  }
  return files;
}

TEST(WireNames, TheListHoldsEveryNameTheSchemaDefinesOnce) {
  const std::string header = ReadFile(testsupport::SourceDir() / "src/sotp/wire_names.h");
  // Only one-line definitions in exactly this form are seen: group 1 is the constant's name
  // without its k, group 2 the quoted value.
  static const std::regex definition(R"re(inline constexpr char k(\w+)\[\] = "([^"]*)";)re");
  std::set<std::string> defined;
  for (std::sregex_iterator it(header.begin(), header.end(), definition), end; it != end; ++it) {
    // For example, kMsg must hold "Msg" and kGlobalID must hold "GlobalID".
    EXPECT_EQ((*it)[1].str(), (*it)[2].str()) << "a constant is named after the wire name it holds";
    defined.insert((*it)[2].str());
  }
  // Without this, a header whose definitions no longer fit the pattern, together with an empty
  // list, would pass both checks below.
  ASSERT_FALSE(defined.empty()) << "no definitions found in src/sotp/wire_names.h";
  EXPECT_EQ(SchemaNames(), defined);
  // Equal sets with a longer array mean some name appears in kParameterNames more than once.
  EXPECT_EQ(std::size(sotp::wire::kParameterNames), defined.size()) << "a name is listed twice";
}

TEST(WireNames, TheScanFindsQuotedNamesOnly) {
  const std::set<std::string> names{"GlobalID", "Msg"};
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  // The last case holds near misses: longer quoted words that contain a name, and a name without
  // quotes, give no hit.
  const Case cases[] = {
      {"m.ReadInt(\"GlobalID\");", {"1: \"GlobalID\""}},
      {"x;\np.Insert(Text(\"Msg\", t));", {"2: \"Msg\""}},
      {"m.ReadInt(sotp::wire::kGlobalID);", {}},
      {"\"GlobalIDs\" \"MsgType\" GlobalID", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedNames(c.text, names), c.found) << c.text;
}

TEST(WireNames, NoSourceFileSpellsAWireNameOutsideTheSchema) {
  const std::set<std::string> names = SchemaNames();
  std::set<std::pair<std::string, std::string>> other_format_seen;
  std::vector<std::string> literals;
  for (const auto& source : SourceFiles()) {
    const std::string& file = source.first;  // a named variable: lambdas may capture it
    for (const std::string& hit : QuotedNames(source.second, names)) {
      const auto other =
          std::find_if(std::begin(kOtherFormats), std::end(kOtherFormats), [&](const OtherFormat& o) {
            // A hit reads like 12: "Msg", so comparing its end with the quoted word identifies the
            // word without parsing the line number.
            return file == o.file && hit.ends_with('"' + std::string(o.word) + '"');
          });
      // An exempt hit is recorded for the check below and kept out of the failure list.
      if (other != std::end(kOtherFormats)) {
        other_format_seen.emplace(other->file, other->word);
        continue;
      }
      literals.push_back(file + ":" + hit);
    }
  }
  std::string listed;
  for (const std::string& l : literals) listed += "\n  " + l + "  (use its sotp::wire constant)";
  EXPECT_TRUE(literals.empty()) << "wire parameter names spelled outside the schema:" << listed;
  // Every exemption must have matched at least once in its file; an unused one fails and names the
  // entry to remove.
  for (const OtherFormat& o : kOtherFormats)
    EXPECT_TRUE(other_format_seen.count({o.file, o.word}))
        << o.file << " no longer uses \"" << o.word << "\" as a " << o.format << ": drop it from the list";
}

}  // namespace
