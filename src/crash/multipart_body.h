#pragma once
// The report's multipart/form-data body: the text before the file's bytes and after them.
#include <string>
#include <string_view>

namespace crash {

inline constexpr char kMultipartBoundary[] = "---------------------------7d629031603ca";

// The file name part of a path: after its last backslash, else after its last slash, else the
// whole path (paths may come from either platform's conventions).
std::string FileNamePart(std::string_view path);

struct ReportFields {
  std::string user_name;
  std::string machine;
  std::string file_name;
  std::string serial;
};

// "--boundary", the four text fields in the order UserName, Machine, FileName, Serial, and the
// header of the "filedata" part.
std::string MultipartHead(const ReportFields& fields);
// The closing boundary after the file's bytes.
std::string MultipartTail();
// The request's content type, which announces the boundary.
std::string MultipartContentType();

}  // namespace crash
