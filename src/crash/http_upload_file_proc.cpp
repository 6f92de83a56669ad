#include "crash/http_upload_file_proc.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crash/multipart_body.h"

namespace crash {
namespace {

// At most kUploadFieldLimit bytes, never ending inside a UTF-8 character.
std::string Cut(const std::string& text) {
  if (text.size() <= kUploadFieldLimit) return text;
  size_t cut = kUploadFieldLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return text.substr(0, cut);
}

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

size_t DiscardResponse(char*, size_t size, size_t count, void*) {
  return size * count;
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
    if (owner->Cancelled()) return CURL_READFUNC_ABORT;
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
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    Post(kUploadSessionFailed);
    return false;
  }
  Transfer transfer;
  transfer.owner = this;
  transfer.file = file;
  const std::string file_name = FileNamePart(Cut(file_path));
  transfer.head = MultipartHead({Cut(user_name), Cut(machine), file_name, Cut(serial)});
  transfer.tail = MultipartTail();
  transfer.total = transfer.head.size() + file_size + transfer.tail.size();

  const std::string url = "http://" + host + ":" + std::to_string(port) + kReportPath;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Content-Type: " + MultipartContentType()).c_str());
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  headers = curl_slist_append(headers, "Expect:");  // the body follows at once, as announced
  headers = curl_slist_append(headers, "Accept:");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "VOVuzozo");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.total));
  curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
  curl_easy_setopt(
      curl, CURLOPT_READFUNCTION, +[](char* to, size_t size, size_t count, void* data) {
        return static_cast<Transfer*>(data)->Fill(to, size * count);
      });
  // Called once connected: the request is opened and sending starts.
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(
      curl, CURLOPT_PREREQFUNCTION, +[](void* data, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(data);
        if (t->owner->Cancelled()) return CURL_PREREQFUNC_ABORT;
        t->connected = true;
        t->owner->Post(kUploadOpeningRequest);
        t->owner->Post(kUploadProgress, 10);
        t->owner->Post(kUploadSending);
        return CURL_PREREQFUNC_OK;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardResponse);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  // A cancel also ends the wait for the response.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(
      curl, CURLOPT_XFERINFOFUNCTION, +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<CHttpUploadFileProc*>(data)->Cancelled() ? 1 : 0;
      });

  bool ok = false;
  if (!Cancelled()) {
    Post(kUploadConnecting);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK && transfer.delivered == transfer.total) {
      Post(kUploadProgress, 100);
      Post(kUploadDone);
      ok = true;
    } else if (!transfer.connected) {
      Post(kUploadConnectFailed);
    } else if (transfer.phase != Transfer::Phase::Done || transfer.delivered != transfer.total) {
      Post(kUploadSendFailed);
    } else {
      Post(kUploadResponseFailed);
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return ok;
}

}  // namespace crash
