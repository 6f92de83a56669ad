#pragma once
// One crash upload taken as it arrives, part by part: the text fields keep only the bytes that
// decide their stored value, and the files' bytes go to one private spool file, so an upload costs
// the same little memory at any size. Refuses bytes past the upload limit.
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "http/upload_spool.h"
#include "storage/storage.h"

namespace freightd {

class CrashUpload {
 public:
  CrashUpload(std::filesystem::path spool_folder, size_t max_bytes);

  // A part begins; its bytes follow through Receive.
  bool StartPart(const httplib::MultipartFormData& part);
  // False when the bytes pass the upload limit or the spool file cannot take them.
  bool Receive(const char* data, size_t size);

  bool TooLarge() const { return too_large_; }
  // The bytes of the parts' contents so far (the form's own lines not counted).
  int64_t BytesReceived() const { return static_cast<int64_t>(received_); }
  bool SpoolFailed() const { return spool_failed_; }

  // One report per file part (none when there is none), each dump where it lies in the spool
  // file; valid while the upload lives.
  std::vector<SpooledReport> Reports(int64_t received_ms) const;

 private:
  std::filesystem::path spool_folder_;
  size_t max_bytes_;
  size_t received_ = 0;
  bool too_large_ = false, spool_failed_ = false;
  httplib::Request form_;  // every part with its first bytes only, as ReportsOfUpload reads them
  std::multimap<std::string, DumpFile> files_;  // the file parts, ordered as form_.files orders them
  httplib::MultipartFormData* part_ = nullptr;
  DumpFile* file_ = nullptr;  // the current part's place in the spool; none for a text field
  UploadSpool spool_;
};

}  // namespace freightd
