#pragma once
// The key-file format of desktop entries and our own small records:
//   [Group]
//   Key=value
// Values escape backslash, newline, tab, carriage return and a leading space.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

std::string EscapeKeyFileValue(std::string_view value);
std::string UnescapeKeyFileValue(std::string_view value);

// A group and its keys in the order they are written.
struct KeyFileGroup {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // raw values, escaped when written
};

std::string FormatKeyFile(const std::vector<KeyFileGroup>& groups);

// The unescaped value of group/key in the text; empty when absent. Comments and blank lines are
// skipped; the last occurrence of a key wins.
std::string ReadKeyFileValue(std::string_view text, std::string_view group, std::string_view key);

}  // namespace platform
