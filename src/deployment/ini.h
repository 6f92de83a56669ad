#pragma once
// A small INI reader: "[section]" lines, "key=value" lines, ";" or "#" comments, blank lines.
#include <string>
#include <string_view>
#include <vector>

namespace deployment {

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
  int line = 0;
};

struct IniParse {
  std::vector<IniEntry> entries;
  std::vector<std::string> errors;  // "line N: ..." for lines that are neither section nor key
};

IniParse ParseIni(std::string_view text);

}  // namespace deployment
