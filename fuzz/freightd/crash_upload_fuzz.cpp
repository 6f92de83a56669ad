// The crash-upload fields as any client could send them: every report's text fields are one line
// each of printable text within their bound, cut only between characters, and every file name is
// a plain name that is safe wherever the operator saves it.
#include <httplib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "http/crash_reports.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The input's parts between NUL bytes, three to a form part: its name, content and file name.
httplib::Request UploadOf(const std::string& input) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = input.find('\0', start);
    parts.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  httplib::Request upload;
  for (size_t i = 0; i + 2 < parts.size(); i += 3)
    upload.files.emplace(parts[i], httplib::MultipartFormData{parts[i], parts[i + 1], parts[i + 2], ""});
  return upload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const httplib::Request upload = UploadOf(std::string(reinterpret_cast<const char*>(data), size));
  const auto reports = freightd::ReportsOfUpload(upload, 1);
  size_t files = 0;
  for (const auto& [name, part] : upload.files) files += part.filename.empty() ? 0 : 1;
  Check(reports.size() == files);
  for (const auto& report : reports) {
    const std::string& file = report.file_name;
    Check(!file.empty() && file.size() <= 64 && file.front() != '.');
    for (char c : file)
      Check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_');
    // "Name=value\n" lines, one per known field the upload has.
    size_t lines = 0;
    for (size_t start = 0; start < report.fields.size(); ++lines) {
      const size_t end = report.fields.find('\n', start);
      Check(end != std::string::npos);
      const std::string line = report.fields.substr(start, end - start);
      const size_t equals = line.find('=');
      Check(equals != std::string::npos);
      const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
      Check(upload.has_file(name));
      Check(value.size() <= 259);
      for (char c : value) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
      if (ValidUtf8(upload.get_file_value(name).content)) Check(ValidUtf8(value));
      start = end + 1;
    }
    size_t known = 0;
    for (const char* name : {"UserName", "Machine", "FileName", "Serial"})
      known += upload.has_file(name) ? 1 : 0;
    Check(lines == known);
  }
  return 0;
}
