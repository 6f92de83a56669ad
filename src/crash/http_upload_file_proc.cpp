#include "crash/http_upload_file_proc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crash/multipart_body.h"
#include "http/http_client.h"

namespace crash {
namespace {

// At most kUploadFieldLimit bytes, never ending inside a UTF-8 character.
std::string Cut(const std::string& text) {
  if (text.size() <= kUploadFieldLimit) return text;
  size_t cut = kUploadFieldLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

const char* UploadStatusText(uint32_t code) {
  switch (code) {
    case kUploadOpeningFile:
      return "打开文件";
    case kUploadOpeningSession:
      return "初始化网络";
    case kUploadConnecting:
      return "初始化连接";
    case kUploadOpeningRequest:
      return "开始通信";
    case kUploadSending:
      return "发送文件";
    case kUploadWaitingForResponse:
      return "等待回应";
    case kUploadDone:
      return "完成";
    case kUploadOpenFileFailed:
      return "打开文件失败";
    case kUploadSessionFailed:
      return "初始化网络失败";
    case kUploadConnectFailed:
      return "初始化连接失败";
    case kUploadRequestFailed:
      return "无法开始通信";
    case kUploadSendFailed:
      return "文件传输过程失败";
    case kUploadResponseFailed:
      return "等待回应失败";
    default:
      return "";
  }
}

// The body as libcurl asks for it: the text before the file, the file in blocks, the text after.
struct CHttpUploadFileProc::Transfer {
  enum class Phase { Head, File, Tail, Done };
  const CHttpUploadFileProc* owner = nullptr;
  int file = -1;
  std::string head, tail;
  uint64_t total = 0;  // the announced content length
  uint64_t file_sent = 0;
  uint64_t delivered = 0;  // bytes of the body handed to libcurl
  size_t at = 0;           // position in the current text
  Phase phase = Phase::Head;
  bool connected = false;

  // Copies what is left of a text; true when it is all out.
  bool CopyText(const std::string& text, char* to, size_t room, size_t* used) {
    const size_t n = std::min(room - *used, text.size() - at);
    text.copy(to + *used, n, at);
    at += n;
    *used += n;
    return at == text.size();
  }

  size_t Fill(char* to, size_t room) {
    if (owner->Cancelled()) return http::kAbortUpload;
    size_t used = 0;
    if (phase == Phase::Head && CopyText(head, to, room, &used)) {
      phase = Phase::File;
      at = 0;
    }
    if (phase == Phase::File && used == 0) {
      // One block per call, so that progress is told after each block.
      const size_t want = std::min(kUploadBlockSize, room);
      const ssize_t n = ::read(file, to, want);
      if (n > 0) {
        used = static_cast<size_t>(n);
        file_sent += used;
        owner->Post(kUploadProgress, static_cast<int64_t>(10 + file_sent * 80 / total));
      }
      if (n < static_cast<ssize_t>(want)) phase = Phase::Tail;  // a short block, the end or a failed read
    }
    if (phase == Phase::Tail && used < room && CopyText(tail, to, room, &used)) {
      phase = Phase::Done;
      owner->Post(kUploadProgress, 90);
      owner->Post(kUploadWaitingForResponse);
    }
    delivered += used;
    return used;
  }
};

CHttpUploadFileProc::~CHttpUploadFileProc() {
  if (thread_.joinable()) thread_.join();
}

bool CHttpUploadFileProc::Start() {
  if (finished_.load() == 0) return false;
  if (thread_.joinable()) thread_.join();
  // Set here, not on the thread: an owner that looks at once must not see the upload as done.
  finished_ = 0;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void CHttpUploadFileProc::Cancel() {
  std::lock_guard guard(lock_);
  cancel_ = 1;
}

bool CHttpUploadFileProc::Cancelled() const {
  std::lock_guard guard(lock_);
  return cancel_ != 0;
}

void CHttpUploadFileProc::Post(uint32_t code, int64_t argument) const {
  if (notify && !Cancelled()) notify(notify_message, code, argument);
}

void CHttpUploadFileProc::Run() {
  struct Finish {
    std::atomic<int>& finished;
    ~Finish() { finished = 1; }
  } finish{finished_};
  if (file_path.empty()) return;
  Post(kUploadOpeningFile);
  const int file = ::open(file_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (file >= 0) ::close(file);
    Post(kUploadOpenFileFailed);
    return;
  }
  Post(kUploadProgress, 5);
  if (!Cancelled()) Send(file, static_cast<uint64_t>(info.st_size));
  ::close(file);
}

bool CHttpUploadFileProc::Send(int file, uint64_t file_size) {
  Post(kUploadOpeningSession);
  Transfer transfer;
  transfer.owner = this;
  transfer.file = file;
  const std::string file_name = FileNamePart(Cut(file_path));
  transfer.head = MultipartHead({Cut(user_name), Cut(machine), file_name, Cut(serial)});
  transfer.tail = MultipartTail();
  transfer.total = transfer.head.size() + file_size + transfer.tail.size();

  http::Request request;
  request.url = "http://" + host + ":" + std::to_string(port) + kReportPath;
  request.user_agent = "VOVuzozo";
  request.headers = {"Content-Type: " + MultipartContentType(), "Cache-Control: no-cache", "Pragma: no-cache",
                     "Expect:",  // the body follows at once, as announced
                     "Accept:"};
  request.upload_size = transfer.total;
  request.read_body = [&transfer](char* to, size_t room) { return transfer.Fill(to, room); };
  // Called once connected: the request is opened and sending starts.
  request.on_connected = [&transfer] {
    if (transfer.owner->Cancelled()) return false;
    transfer.connected = true;
    transfer.owner->Post(kUploadOpeningRequest);
    transfer.owner->Post(kUploadProgress, 10);
    transfer.owner->Post(kUploadSending);
    return true;
  };
  http::Policy policy;
  policy.body_limit = http::kAnswerBodyLimit;  // the host's answer is read and dropped
  policy.total_deadline = deadline;
  // A cancel also ends the wait for the response.
  policy.cancelled = [this] { return Cancelled(); };

  if (Cancelled()) return false;
  Post(kUploadConnecting);
  const http::Result result = http::Perform(request, policy, [](std::string_view) { return true; });
  if (result.outcome == http::Outcome::kNoSession) {
    Post(kUploadSessionFailed);
  } else if (result.outcome == http::Outcome::kOk && transfer.delivered == transfer.total) {
    Post(kUploadProgress, 100);
    Post(kUploadDone);
    return true;
  } else if (!transfer.connected) {
    Post(kUploadConnectFailed);
  } else if (transfer.phase != Transfer::Phase::Done || transfer.delivered != transfer.total) {
    Post(kUploadSendFailed);
  } else {
    Post(kUploadResponseFailed);
  }
  return false;
}

}  // namespace crash
