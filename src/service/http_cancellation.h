#pragma once
// Shut-down of HTTP requests: once the program quits, every request in flight (update check and
// download, popup adverts) gives up at once instead of holding its thread — and so the process —
// for the minute a silent peer may take.
namespace service {

// Every request in flight and every later one fails at once.
void CancelHttpRequests();
// Requests may run again (tests that cancel and go on).
void ResumeHttpRequests();
bool HttpRequestsCancelled();

// libcurl's transfer-progress callback that aborts a cancelled request; for CURLOPT_XFERINFOFUNCTION
// when a transfer has no progress handling of its own.
int AbortWhenCancelled(void* unused, long long total, long long now, long long up_total, long long up_now);

}  // namespace service
