#pragma once
// CHttpUploadFileProc: a reusable uploader of one file as a multipart/form-data POST to
// "/report.ashx", run on a thread of its own. It reports its progress as status messages
// through a notify function, in place of a window, and only while it is not cancelled.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "http/http_client.h"

namespace crash {

enum UploadStatus : uint32_t {
  kUploadProgress = 0x40200,  // argument: percent
  kUploadOpeningFile = 0x40201,
  kUploadOpeningSession = 0x40202,
  kUploadConnecting = 0x40203,
  kUploadOpeningRequest = 0x40204,
  kUploadSending = 0x40205,
  kUploadWaitingForResponse = 0x40206,
  kUploadDone = 0x40300,
  kUploadOpenFileFailed = 0x80040201,
  kUploadSessionFailed = 0x80040202,
  kUploadConnectFailed = 0x80040203,
  kUploadRequestFailed = 0x80040204,
  kUploadSendFailed = 0x80040205,
  kUploadResponseFailed = 0x80040206,
};

// The uploader's description of a status code ("" for progress and unknown codes).
const char* UploadStatusText(uint32_t code);

inline constexpr char kReportPath[] = "/report.ashx";
inline constexpr size_t kUploadBlockSize = 1024;
inline constexpr size_t kUploadFieldLimit = 259;  // bytes kept of each text field

// Stands in for the notify window: called with the notify message, the code and its argument.
using UploadNotify = std::function<void(unsigned message, uint32_t code, int64_t argument)>;

class CHttpUploadFileProc {
 public:
  CHttpUploadFileProc() = default;
  // Waits for an upload under way: an owner may delete the uploader at any time.
  ~CHttpUploadFileProc();
  CHttpUploadFileProc(const CHttpUploadFileProc&) = delete;
  CHttpUploadFileProc& operator=(const CHttpUploadFileProc&) = delete;

  // The fields, filled before Start(); longer texts are cut to kUploadFieldLimit bytes.
  std::string file_path;
  UploadNotify notify;  // none: nobody is told
  unsigned notify_message = 0;
  std::string user_name;
  std::string machine;
  std::string serial;
  std::string host;  // the report host and port, from the deployment's [report] section
  uint16_t port = 80;
  // The whole upload, connection and answer included, ends by then: a host that trickles its
  // answer cannot hold the crashed client's report for longer.
  std::chrono::milliseconds deadline = http::kReportDeadline;

  // Runs the upload on a new thread. False when one is still under way.
  bool Start();
  // 1 while no upload runs, 0 while the upload thread works.
  int Finished() const { return finished_.load(); }
  // Stops the upload before its next step; nothing more is reported.
  void Cancel();
  bool Cancelled() const;

 private:
  struct Transfer;
  void Run();
  void Post(uint32_t code, int64_t argument = 0) const;
  bool Send(int file, uint64_t file_size);

  std::atomic<int> finished_{1};
  mutable std::mutex lock_;  // guards cancel_
  int cancel_ = 0;
  std::thread thread_;
};

}  // namespace crash
