/*
 * Double-buffers the last login's texts in two static slots. RecordLastLogin fills the unpublished
 * slot and then stores its index with release order; the readers load that index with acquire
 * order and return the slot's text, or "" while it is still -1.
 */
#include "crash/last_login.h"

#include <atomic>
#include <cstring>

namespace crash {
namespace {

struct Slot {
  char account[kLastLoginFieldSize];
  char machine[kLastLoginFieldSize];
};

Slot g_slots[2];
std::atomic<int> g_published{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

void CopyCut(char* to, std::string_view from) {
  const size_t n = from.size() < kLastLoginFieldSize - 1 ? from.size() : kLastLoginFieldSize - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

void RecordLastLogin(std::string_view account, std::string_view machine) {
  // The slots alternate starting with 0: the first call sees -1 and writes slot 0, the next writes
  // slot 1, and so on.
  const int next = g_published.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  CopyCut(g_slots[next].account, account);
  CopyCut(g_slots[next].machine, machine);
  g_published.store(next, std::memory_order_release);
}

const char* LastLoginAccount() {
  const int slot = g_published.load(std::memory_order_acquire);
  return slot < 0 ? "" : g_slots[slot].account;
}

const char* LastLoginMachine() {
  const int slot = g_published.load(std::memory_order_acquire);
  return slot < 0 ? "" : g_slots[slot].machine;
}

}  // namespace crash
