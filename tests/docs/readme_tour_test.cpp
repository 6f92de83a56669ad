// The README's tour of the windows: every picture it shows is in docs/screenshots (make
// screenshots puts it there), so no window of the tour is shown as a broken image.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/isolation.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTourHeading[] = "## A tour of the windows";

// The pictures the tour section of the README names ("docs/screenshots/<file>.png"), in order.
std::vector<std::string> TourPictures(const std::string& readme) {
  // The section is cut as in the architecture test, from the heading to the next "## " line, so
  // pictures before or after it are ignored.
  std::vector<std::string> pictures;
  const size_t start = readme.find(kTourHeading);
  if (start == std::string::npos) return pictures;
  const size_t end = readme.find("\n## ", start + 1);
  const std::string section =
      readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Takes the target of each Markdown link ending in ".png" under docs/screenshots, with no space
  // or ")" inside it.
  static const std::regex picture(R"(\]\((docs/screenshots/[^)\s]+\.png)\))");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), picture); it != std::sregex_iterator();
       ++it) {
    pictures.push_back((*it)[1]);
  }
  return pictures;
}

// The named pictures that are not PNG files under root.
std::vector<std::string> MissingPictures(const fs::path& root, const std::vector<std::string>& pictures) {
  std::vector<std::string> missing;
  for (const std::string& picture : pictures) {
    // A file that cannot be opened, or is shorter than eight bytes, leaves the stream failed and
    // counts as missing; a file that opens but does not begin with the eight-byte PNG signature
    // counts too.
    std::ifstream in(root / picture, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    if (!in || std::string(signature, sizeof signature) != "\x89PNG\r\n\x1a\n") missing.push_back(picture);
  }
  return missing;
}

// A missing README gives an empty string, so no pictures are found and the test's assertion
// reports it.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReadmeTour, EveryWindowOfTheTourHasItsPicture) {
  const fs::path root = testsupport::SourceDir();
  const std::vector<std::string> pictures = TourPictures(ReadFile(root / "README.md"));
  ASSERT_FALSE(pictures.empty()) << "README.md has no \"" << kTourHeading << "\" with pictures";
  for (const std::string& picture : MissingPictures(root, pictures)) {
    ADD_FAILURE() << picture << " is named in README.md's tour but is not a picture; run make screenshots";
  }
}

TEST(ReadmeTour, ACheckOfAToyReadmeFindsTheMissingPicture) {
  // A throwaway tree stands in for the source root, so MissingPictures can be checked against
  // files whose contents are known.
  const fs::path root = testsupport::MakeTempDir("repo");
  fs::create_directories(root / "docs" / "screenshots");
  // Only the first eight bytes are compared, so the bytes after the signature do not matter.
  std::ofstream(root / "docs" / "screenshots" / "login.png", std::ios::binary) << "\x89PNG\r\n\x1a\nrest";
  // Present but not a PNG, so it must be reported just like a file that is absent.
  std::ofstream(root / "docs" / "screenshots" / "broken.png", std::ios::binary) << "<html>";
  const std::string readme =
      "# Title\n![Elsewhere](docs/screenshots/outside.png)\n"
      "## A tour of the windows\n| Window | Picture |\n|---|---|\n"
      "| Login | ![Login](docs/screenshots/login.png) |\n"
      "| Detail | ![Detail](docs/screenshots/detail.png) |\n"
      "| Broken | ![Broken](docs/screenshots/broken.png) |\n"
      "## Next\n![Later](docs/screenshots/later.png)\n";
  const std::vector<std::string> pictures = TourPictures(readme);
  // The pictures before and after the tour section are left out, and the tour's own order is kept.
  EXPECT_EQ(pictures, (std::vector<std::string>{"docs/screenshots/login.png", "docs/screenshots/detail.png",
                                                "docs/screenshots/broken.png"}));
  EXPECT_EQ(MissingPictures(root, pictures),
            (std::vector<std::string>{"docs/screenshots/detail.png", "docs/screenshots/broken.png"}));
}

}  // namespace
