#pragma once
// Crash reports as clients upload them and as the operator sees them: the text fields cleaned,
// each dump named "<received ms>-<id>-<file name>", one listing line per report.
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace freightd {

// A text field is kept cleaned and cut to this many bytes; the bytes after the one past them
// never change what is kept.
inline constexpr size_t kMaxReportField = 259;
inline constexpr size_t kReportFieldBytesUsed = kMaxReportField + 1;

// One report per file of a multipart upload, with the upload's text fields; empty when the
// upload carries no file. The node is left to the caller. Each dump is its part's content.
std::vector<CrashReport> ReportsOfUpload(const httplib::Request& upload, int64_t received_ms);

std::string ReportName(int64_t received_ms, int64_t id, const std::string& file_name);
// The id a report name carries; nothing when the name is not one of a report.
std::optional<int64_t> ReportIdInName(const std::string& name);

// Moves the reports an earlier freightd kept as files in `folder` (each dump "<stamp>-<n>-<file
// name>" with its fields in "<dump>.fields") into the store, oldest first, then removes the files
// and the folder once empty. Returns how many were moved.
int MoveReportFilesToStore(const std::filesystem::path& folder, Storage& store, const std::string& node);

// Deletes the reports received more than `retention_days` days before `now_ms` (none when the
// retention is 0 or less); returns how many.
int DeleteExpiredReports(Storage& store, int64_t now_ms, int retention_days);

// One line per report, in the order given: its name, its dump's size, then its fields.
std::string ReportsText(const std::vector<CrashReportEntry>& reports);

}  // namespace freightd
