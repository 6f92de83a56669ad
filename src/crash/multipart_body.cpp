/*
 * Builds the multipart/form-data pieces that surround the dump's bytes. These are a head with four
 * text parts and the file part's headers, a tail closing the boundary, and the Content-Type value
 * that names that boundary.
 */
#include "crash/multipart_body.h"

namespace crash {

std::string FileNamePart(std::string_view path) {
  // A backslash wins even when a slash follows it, so "a/b\c/d" gives "c/d". A path ending in its
  // separator gives "".
  size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) cut = path.rfind('/');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string MultipartHead(const ReportFields& fields) {
  const std::string boundary = kMultipartBoundary;
  std::string head = "--" + boundary + "\r\n";
  auto field = [&](const char* name, const std::string& value) {
    head += std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value + "\r\n--" +
            boundary + "\r\n";
  };
  field("UserName", fields.user_name);
  field("Machine", fields.machine);
  field("FileName", fields.file_name);
  field("Serial", fields.serial);
  head += "Content-Disposition: form-data; name=\"filedata\"; filename=\"" + fields.file_name +
          "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  return head;
}

std::string MultipartTail() {
  return std::string("\r\n--") + kMultipartBoundary + "--\r\n";
}

std::string MultipartContentType() {
  return std::string("multipart/form-data; boundary=") + kMultipartBoundary;
}

}  // namespace crash
