#pragma once
// Every bound freightd puts on what peers may hold or cost it, with its default, in one place.
// server/README.md ("Limits") lists them with the options an operator sets them by.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace freightd {

using std::chrono::milliseconds;

// The SOTP port.
struct ConnectionLimits {
  size_t max_connections = 4096;               // in total
  size_t max_connections_per_address = 64;     // from one peer address
  size_t max_frame_bytes = 64 * 1024;          // one connection's partial frame
  size_t max_buffered_input_bytes = 64 << 20;  // every connection's partial frames together
  int max_messages_per_second = 200;           // per connection, averaged over a burst of twice as many
  milliseconds login_deadline{std::chrono::seconds(30)};  // a fresh connection must log in by then
  milliseconds idle_timeout{std::chrono::seconds(180)};   // no complete message for this long
  size_t max_queued_bytes = 8 << 20;                      // unsent output of a logged-in connection
  size_t max_queued_bytes_not_logged_in = 64 * 1024;      // before login, and once logged out
  int socket_send_buffer_bytes = 0;               // the kernel's share of the unsent output; 0: its own
  milliseconds accept_pause{200};                 // accepting rests this long when descriptors run out
  size_t room_made_when_out_of_descriptors = 64;  // connections not logged in closed then, at most
  milliseconds sweep_interval{std::chrono::seconds(1)};  // how often deadlines are looked at
};

// The public HTTP port.
struct HttpLimits {
  milliseconds request_deadline{std::chrono::seconds(10)};  // whole request: headers, body, answer
  milliseconds keep_alive_idle{std::chrono::seconds(5)};    // between requests of one connection
  size_t workers = 64;
  // Accepted connections waiting for a busy worker; past it the longest-waiting one is closed.
  size_t max_waiting_connections = 256;
  size_t max_connections_per_address = 16;  // a browser opens 6 at once; an office shares an address
  int accept_queue = 512;                   // connections the kernel holds before they are accepted
};

// Crash reports uploaded to /report.ashx.
struct ReportLimits {
  size_t max_upload_bytes = 16 << 20;
  int64_t uploads_per_address_per_day = 16;
  int64_t bytes_per_address_per_day = int64_t{16} * (16 << 20);
  size_t max_addresses_tracked = 65536;  // a day's quota table; unknown addresses refused beyond
  int retention_days = 30;               // older reports are deleted at start and daily
};

// The SQLite store's write-ahead log.
struct WalLimits {
  int autocheckpoint_pages = 1000;
  milliseconds checkpoint_interval{std::chrono::seconds(1)};  // folded back, kept in place
  milliseconds truncate_interval{std::chrono::seconds(60)};   // folded back and emptied
  int64_t journal_size_limit_bytes = 16 << 20;                // left on disk after a checkpoint
};

struct ServiceLimits {
  ConnectionLimits connections;
  HttpLimits http;
  ReportLimits reports;
  WalLimits wal;
};

}  // namespace freightd
