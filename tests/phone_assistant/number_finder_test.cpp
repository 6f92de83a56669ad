#include "phone_assistant/number_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace phone_assistant {
namespace {

TEST(NumberFinderTest, RunsOfSixOrMoreDigitsAndDashesAreNumbers) {
  struct Case {
    const char* text;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {
      {"0311-87654321 / 13812345678", {"0311-87654321", "13812345678"}},
      {"电话13812345678张先生", {"13812345678"}},
      {"12345 1234567", {"1234567"}},  // a run of five is no number
      {"abc 123456", {"123456"}},      // six is enough
      {"123456", {}},                  // a text of fewer than seven bytes is never searched
      {"------ x", {"------"}},        // dashes count as number bytes
      {"", {}},
      {"无电话号码", {}},
      {"010-1234567,0311-7654321", {"010-1234567", "0311-7654321"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindTelephoneNumbers(c.text), c.numbers) << c.text;
  }
}

TEST(NumberFinderTest, TheAssistantIsGivenTheDigitsOnly) {
  EXPECT_EQ(DialDigits("0311-87654321"), "031187654321");
  EXPECT_EQ(DialDigits("13812345678"), "13812345678");
  EXPECT_EQ(DialDigits("--"), "");
}

}  // namespace
}  // namespace phone_assistant
