// The architecture map and the README's layout against the build: docs/ARCHITECTURE.md's table of
// libraries is the build's own (library_links.txt, written by CMake from each library's links),
// and the README's layout names every folder of src/ and of the top of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/isolation.h"

namespace {

namespace fs = std::filesystem;
using Links = std::map<std::string, std::set<std::string>>;

// Both headings are searched for as plain substrings; a section runs from its heading to the next
// line that starts with "## ".
constexpr char kTableHeading[] = "## Libraries and what each links";
constexpr char kLayoutHeading[] = "## Layout";

// A file that cannot be opened gives an empty string, which the tests' emptiness assertions then
// report.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns empty when the heading is absent, and everything to the end when no later heading
// follows; for "a\n## Layout\nx\n## Next" it gives "## Layout\nx".
std::string Section(const std::string& text, const std::string& heading) {
  const size_t start = text.find(heading);
  if (start == std::string::npos) return {};
  const size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "name:dep dep" lines; links to anything but the project's libraries are left out.
Links BuiltLinks(const std::string& text) {
  // A line with a colon but no dependencies still makes an entry with an empty set, which matches
  // a table row reading "—".
  Links links;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream deps(line.substr(colon + 1));
    auto& set = links[line.substr(0, colon)];
    for (std::string dep; deps >> dep;) set.insert(dep);
  }
  // Everything named before a colon counts as the project's own; with the lines "core:" and
  // "ui:core pthread", ui keeps only core.
  std::set<std::string> own{"messages"};  // the one library without sources of its own
  for (const auto& [name, deps] : links) own.insert(name);
  for (auto& [name, deps] : links)
    std::erase_if(deps, [&](const std::string& d) { return own.count(d) == 0; });
  return links;
}

// The table's rows: "| `name` | `dep`, `dep` |" or "| `name` | — |".
Links DocumentedLinks(const std::string& section) {
  Links links;
  // Only whole lines of this shape count, with a name of lowercase letters and underscores; header
  // and separator rows do not match, and a "—" cell holds no names, so it gives an empty set.
  static const std::regex row(R"(^\| `([a-z_]+)` \| (.*) \|$)");
  static const std::regex name("`([a-z_]+)`");
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    auto& set = links[m[1]];
    const std::string cell = m[2];
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it)
      set.insert((*it)[1]);
  }
  return links;
}

// Dependencies come out in the set's sorted order, so Row("ui", {"core", "messages"}) gives "|
// `ui` | `core`, `messages` |".
std::string Row(const std::string& name, const std::set<std::string>& deps) {
  std::string cell;
  for (const auto& d : deps) cell += (cell.empty() ? "`" : ", `") + d + "`";
  return "| `" + name + "` | " + (cell.empty() ? "—" : cell) + " |";
}

TEST(ArchitectureMap, TheTableOfLibrariesIsTheBuildsOwn) {
  const Links built = BuiltLinks(ReadFile(testsupport::BinaryDir() / "library_links.txt"));
  ASSERT_FALSE(built.empty()) << "the build wrote no library_links.txt";
  const Links documented = DocumentedLinks(
      Section(ReadFile(testsupport::SourceDir() / "docs" / "ARCHITECTURE.md"), kTableHeading));
  ASSERT_FALSE(documented.empty()) << "docs/ARCHITECTURE.md has no \"" << kTableHeading << "\" table";
  std::string expected;
  // The build decides the expected rows; each built library must appear in the table with exactly
  // its own set of links.
  for (const auto& [name, deps] : built) {
    expected += Row(name, deps) + "\n";
    auto it = documented.find(name);
    if (it == documented.end()) {
      ADD_FAILURE() << name << " is built but not in the table";
    } else if (it->second != deps) {
      ADD_FAILURE() << name << " links otherwise than the table says; the build's row: " << Row(name, deps);
    }
  }
  // A build without the windows (the sanitizer builds' core) leaves their rows unchecked.
  if (built.count("ui") != 0) {
    for (const auto& [name, deps] : documented) {
      if (built.count(name) == 0) ADD_FAILURE() << name << " is in the table but not built";
    }
  }
  // The whole table, built the way the build sees it, is printed only after a failure, ready to
  // paste into the document.
  if (HasFailure()) std::cout << "The build's table:\n" << expected;
}

TEST(ArchitectureMap, TheReadmesLayoutNamesEveryFolder) {
  const fs::path root = testsupport::SourceDir();
  const std::string layout = Section(ReadFile(root / "README.md"), kLayoutHeading);
  ASSERT_FALSE(layout.empty());
  // Only the direct subfolders of src/ are checked, each as "src/<name>/".
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    const std::string folder = "src/" + entry.path().filename().string() + "/";
    EXPECT_NE(layout.find(folder), std::string::npos) << folder << " is not in the README's layout";
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    // Hidden folders and build folders at the top of the tree are skipped, since they need not be
    // in the layout.
    if (!entry.is_directory() || name.front() == '.' || name.rfind("build", 0) == 0) continue;
    EXPECT_NE(layout.find(name + "/"), std::string::npos) << name << "/ is not in the README's layout";
  }
}

}  // namespace
