#include "http/crash_reports.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "http/report_quota.h"

namespace freightd {
namespace {

// The text fields a crash report carries, in the order the client sends them.
constexpr const char* kReportFields[] = {"UserName", "Machine", "FileName", "Serial"};
constexpr size_t kMaxFileName = 64;

// One line of printable text, at most kMaxReportField bytes, never ending inside a character.
std::string CleanReportField(const std::string& value) {
  std::string clean;
  for (char ch : value) {
    const auto byte = static_cast<unsigned char>(ch);
    clean += byte < 0x20 || byte == 0x7f ? '_' : ch;
  }
  if (clean.size() > kMaxReportField) {
    size_t cut = kMaxReportField;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xc0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean;
}

// Letters, digits, '.', '-' and '_' only, not starting with '.': safe wherever an operator saves it.
std::string PlainFileName(const std::string& name) {
  std::string plain;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '.' || ch == '-' || ch == '_';
    plain += ok ? ch : '_';
  }
  while (!plain.empty() && plain.front() == '.') plain.erase(plain.begin());
  if (plain.size() > kMaxFileName) plain.resize(kMaxFileName);
  return plain.empty() ? "upload" : plain;
}

}  // namespace

std::vector<CrashReport> ReportsOfUpload(const httplib::Request& upload, int64_t received_ms) {
  std::string fields;
  for (const char* name : kReportFields) {
    if (upload.has_file(name))
      fields += std::string(name) + "=" + CleanReportField(upload.get_file_value(name).content) + "\n";
  }
  std::vector<CrashReport> reports;
  for (const auto& [field, file] : upload.files) {
    if (file.filename.empty()) continue;  // a text field
    CrashReport report;
    report.received_ms = received_ms;
    report.file_name = PlainFileName(file.filename);
    report.fields = fields;
    report.dump = file.content;
    reports.push_back(std::move(report));
  }
  return reports;
}

std::string ReportName(int64_t received_ms, int64_t id, const std::string& file_name) {
  return std::to_string(received_ms) + "-" + std::to_string(id) + "-" + file_name;
}

namespace {

// The parts of "<stamp>-<n>-<file name>"; nothing when the name is not of that form.
struct NameParts {
  int64_t stamp = 0, number = 0;
  std::string file_name;
};

std::optional<NameParts> SplitReportName(const std::string& name) {
  NameParts parts;
  const char* at = name.data();
  const char* const end = name.data() + name.size();
  for (int64_t* number : {&parts.stamp, &parts.number}) {
    const auto [stop, error] = std::from_chars(at, end, *number);
    if (error != std::errc() || stop == at || stop == end || *stop != '-') return std::nullopt;
    at = stop + 1;
  }
  parts.file_name.assign(at, end);
  return parts;
}

}  // namespace

std::optional<int64_t> ReportIdInName(const std::string& name) {
  const auto parts = SplitReportName(name);
  if (!parts) return std::nullopt;
  return parts->number;
}

int MoveReportFilesToStore(const std::filesystem::path& folder, Storage& store, const std::string& node) {
  constexpr std::string_view kFieldsSuffix = ".fields";
  std::vector<std::filesystem::path> dumps;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto dump = entry.path().parent_path() / entry.path().stem();
    if (entry.path().extension() == kFieldsSuffix && std::filesystem::is_regular_file(dump, ec))
      dumps.push_back(dump);
  }
  std::sort(dumps.begin(), dumps.end());
  auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& dump : dumps) {
    // "<stamp>-<n>-<file name>": the stamp is when it arrived; the file name goes on.
    const std::string name = dump.filename().string();
    const auto parts = SplitReportName(name);
    CrashReport report;
    report.node = node;
    report.received_ms = parts ? parts->stamp : 0;
    report.file_name = PlainFileName(parts ? parts->file_name : name);
    report.fields = read(dump.string() + std::string(kFieldsSuffix));
    report.dump = read(dump);
    store.AddReport(report);
    // One by one, so that a failure part way leaves only the reports not yet moved.
    std::filesystem::remove(dump, ec);
    std::filesystem::remove(dump.string() + std::string(kFieldsSuffix), ec);
  }
  std::filesystem::remove(folder, ec);  // only when nothing else is left in it
  return static_cast<int>(dumps.size());
}

int DeleteExpiredReports(Storage& store, int64_t now_ms, int retention_days) {
  if (retention_days <= 0) return 0;
  return store.DeleteReportsBefore(now_ms - retention_days * kDayMs);
}

std::string ReportsText(const std::vector<CrashReportEntry>& reports) {
  std::string text;
  for (const auto& report : reports) {
    text += ReportName(report.received_ms, report.id, report.file_name) + " " +
            std::to_string(report.dump_size) + " bytes";
    std::istringstream fields(report.fields);
    for (std::string line; std::getline(fields, line);) text += " " + line;
    text += "\n";
  }
  return text;
}

}  // namespace freightd
