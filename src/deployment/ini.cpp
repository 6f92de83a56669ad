/*
 * Splits the text into lines, trims each and sorts it as a comment, a section header or a
 * key=value entry tagged with the current section and its line number counted from 1; a malformed
 * line adds an error and parsing goes on.
 */
#include "deployment/ini.h"

#include "text/split.h"

namespace deployment {

IniParse ParseIni(std::string_view text) {
  IniParse result;
  std::string section;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = text::Trim(text.substr(pos, end - pos));
    ++line_no;
    pos = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') {
        result.errors.push_back("line " + std::to_string(line_no) + ": unterminated section name");
      } else {
        section = text::Trim(std::string_view(line).substr(1, line.size() - 2));
      }
    } else {
      // Only the first '=' splits, so "url=a=b" gives key "url" and value "a=b".
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        result.errors.push_back("line " + std::to_string(line_no) + ": expected key=value");
      } else {
        result.entries.push_back({section, text::Trim(std::string_view(line).substr(0, eq)),
                                  text::Trim(std::string_view(line).substr(eq + 1)), line_no});
      }
    }
    if (end == text.size()) break;
  }
  return result;
}

}  // namespace deployment
