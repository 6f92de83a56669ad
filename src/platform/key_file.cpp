/*
 * Converts values to and from the key-file escape form and writes or reads whole key files.
 * FormatKeyFile emits each group with escaped values. ReadKeyFileValue scans line by line, tracks
 * whether the current group header matches, and unescapes the value of the matching key.
 */
#include "platform/key_file.h"

#include "text/split.h"

namespace platform {

std::string EscapeKeyFileValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    switch (value[i]) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // Only a leading space needs escaping because the reader strips spaces after "="; "  a" is
        // written as "\s a".
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += value[i];
    }
  }
  return out;
}

std::string UnescapeKeyFileValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the end is copied as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // "\q" stays "\q".
        out += '\\', out += value[i];  // unknown escapes stay as written
    }
  }
  return out;
}

std::string FormatKeyFile(const std::vector<KeyFileGroup>& groups) {
  std::string out;
  for (const auto& group : groups) {
    // A blank line separates groups.
    if (!out.empty()) out += '\n';
    out += "[" + group.name + "]\n";
    // Keys are written as they are; only values are escaped.
    for (const auto& [key, value] : group.entries) out += key + "=" + EscapeKeyFileValue(value) + "\n";
  }
  return out;
}

std::string ReadKeyFileValue(std::string_view text, std::string_view group, std::string_view key) {
  std::string value;
  bool in_group = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Lines ending in CRLF are read like LF lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The header must match exactly: "[Install] " with a trailing space ends in a space rather
      // than ']', so it turns the group off.
      in_group = line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == group;
      continue;
    }
    if (!in_group) continue;
    const size_t equals = line.find('=');
    // The key part is passed through text::Trim before it is compared with key.
    if (equals == std::string_view::npos || text::Trim(line.substr(0, equals)) != key) continue;
    std::string_view raw = line.substr(equals + 1);
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);  // space after "=" is layout
    // Each later match overwrites value; a wanted leading space survives only as "\s".
    value = UnescapeKeyFileValue(raw);
  }
  return value;
}

}  // namespace platform
