/*
 * Takes one multipart crash upload chunk by chunk. StartPart adds a record for each part, and
 * Receive charges every chunk to the size limit, keeps at most kReportFieldBytesUsed bytes of the
 * part in form_, and appends all the bytes of a file part to one spool file, opened at the first
 * file part. Reports then pairs ReportsOfUpload's reports with the spool places held in files_.
 */
#include "http/crash_upload.h"

#include <algorithm>
#include <utility>

#include "http/crash_reports.h"

namespace freightd {

CrashUpload::CrashUpload(std::filesystem::path spool_folder, size_t max_bytes)
    : spool_folder_(std::move(spool_folder)), max_bytes_(max_bytes) {}

bool CrashUpload::StartPart(const httplib::MultipartFormData& part) {
  // Multimap elements keep their addresses as more parts are added, so part_ and file_ stay valid.
  part_ =
      &form_.files
           .emplace(part.name, httplib::MultipartFormData{part.name, "", part.filename, part.content_type})
           ->second;
  file_ = nullptr;
  if (part.filename.empty()) return true;  // a text field
  if (!spool_.IsOpen() && !spool_.Open(spool_folder_)) {
    spool_failed_ = true;
    return false;
  }
  file_ = &files_.emplace(part.name, DumpFile{spool_.fd(), spool_.size(), 0})->second;
  return true;
}

bool CrashUpload::Receive(const char* data, size_t size) {
  received_ += size;
  if (received_ > max_bytes_) {
    too_large_ = true;
    return false;
  }
  if (part_ == nullptr) return true;
  // For example, with 250 bytes kept and a 100-byte chunk, kept = min(100, 260 - 250) = 10; the
  // one byte past kMaxReportField lets the cut see the byte there.
  const size_t kept =
      std::min(size, kReportFieldBytesUsed - std::min(kReportFieldBytesUsed, part_->content.size()));
  part_->content.append(data, kept);
  if (file_ == nullptr) return true;
  if (!spool_.Append(data, size)) {
    spool_failed_ = true;
    return false;
  }
  file_->size += static_cast<int64_t>(size);
  return true;
}

std::vector<SpooledReport> CrashUpload::Reports(int64_t received_ms) const {
  std::vector<SpooledReport> reports;
  auto file = files_.begin();
  for (auto& report : ReportsOfUpload(form_, received_ms)) {
    report.dump.clear();  // its first bytes only: the whole is in the spool
    // Relies on files_ holding the file parts in the order form_.files holds them, both being
    // keyed by part name.
    reports.push_back({std::move(report), file++->second});
  }
  return reports;
}

}  // namespace freightd
