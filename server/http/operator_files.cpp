/*
 * Reads whole files from the data folder and writes them by filling a ".new" file beside the
 * target, then renaming it over the target; both operations run under one mutex.
 */
#include "http/operator_files.h"

#include <fstream>
#include <sstream>

namespace freightd {

std::string ReadWholeFile(const std::filesystem::path& file, const std::string& fallback) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fallback;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["emitUTF8"] = true;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

std::string OperatorFiles::Read(const std::string& name, const std::string& fallback) {
  std::lock_guard lock(mutex_);
  return ReadWholeFile(data_dir_ / name, fallback);
}

void OperatorFiles::Write(const std::string& name, const std::string& content) {
  // The lock also stops two writers from sharing the single ".new" name; the rename replaces the
  // target in one step, and std::filesystem::rename throws when it fails.
  std::lock_guard lock(mutex_);
  const auto file = data_dir_ / name;
  const auto temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
  }
  std::filesystem::rename(temporary, file);
}

}  // namespace freightd
