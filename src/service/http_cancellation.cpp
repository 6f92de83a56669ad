/*
 * Holds one process-wide cancel flag that the functions below set, clear and read; it starts
 * cleared.
 */
#include "service/http_cancellation.h"

#include <atomic>

namespace service {
namespace {

std::atomic<bool>& Cancelled() {
  static std::atomic<bool> cancelled{false};
  return cancelled;
}

}  // namespace

void CancelHttpRequests() {
  Cancelled() = true;
}

void ResumeHttpRequests() {
  Cancelled() = false;
}

bool HttpRequestsCancelled() {
  return Cancelled().load();
}

// libcurl aborts the transfer when this returns nonzero.
int AbortWhenCancelled(void*, long long, long long, long long, long long) {
  return HttpRequestsCancelled() ? 1 : 0;
}

}  // namespace service
