#pragma once
// Text output that is safe inside a signal handler: a fixed buffer, no allocation, no locks, and
// nothing but write(2) underneath.
#include <cstddef>
#include <cstdint>

namespace crash {

class SignalSafeWriter {
 public:
  explicit SignalSafeWriter(int fd) : fd_(fd) {}
  ~SignalSafeWriter() { Flush(); }
  SignalSafeWriter(const SignalSafeWriter&) = delete;
  SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;

  SignalSafeWriter& Text(const char* text);
  SignalSafeWriter& Text(const char* text, size_t length);
  SignalSafeWriter& Char(char ch);
  // "0x" and the lower-case hex digits, at least min_digits of them.
  SignalSafeWriter& Hex(uint64_t value, int min_digits = 1);
  SignalSafeWriter& Decimal(int64_t value);
  // Two lower-case hex digits per byte, no separators.
  SignalSafeWriter& HexBytes(const unsigned char* bytes, size_t count);
  void Flush();
  // False once a write failed (the rest is dropped).
  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = true;
  size_t used_ = 0;
  char buffer_[2048];
};

}  // namespace crash
