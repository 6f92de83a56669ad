#pragma once
// The files of the data folder that the operator sets through the admin endpoint and the public
// endpoints serve (release.json, adverts.json): written beside and renamed, read and written under
// one lock so that a reader never sees half a file.
#include <json/json.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace freightd {

// The whole file; `fallback` when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& fallback);
// JSON on one line, UTF-8 left as it is.
std::string CompactJson(const Json::Value& value);

class OperatorFiles {
 public:
  explicit OperatorFiles(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  std::string Read(const std::string& name, const std::string& fallback);
  void Write(const std::string& name, const std::string& content);

 private:
  std::filesystem::path data_dir_;
  std::mutex mutex_;
};

}  // namespace freightd
