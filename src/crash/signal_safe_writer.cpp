/*
 * Formats text, hex and decimal numbers into the writer's fixed buffer one character at a time
 * through Char, which writes the buffer to the descriptor with write(2) whenever it is full; the
 * destructor writes whatever remains.
 */
#include "crash/signal_safe_writer.h"

#include <errno.h>
#include <unistd.h>

namespace crash {

SignalSafeWriter& SignalSafeWriter::Text(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return Text(text, length);
}

SignalSafeWriter& SignalSafeWriter::Text(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) Char(text[i]);
  return *this;
}

SignalSafeWriter& SignalSafeWriter::Char(char ch) {
  if (used_ == sizeof buffer_) Flush();
  buffer_[used_++] = ch;
  return *this;
}

SignalSafeWriter& SignalSafeWriter::Hex(uint64_t value, int min_digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[16];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 15];
    value >>= 4;
  } while (value != 0);
  while (count < min_digits && count < 16) digits[count++] = '0';
  Text("0x", 2);
  while (count > 0) Char(digits[--count]);
  return *this;
}

SignalSafeWriter& SignalSafeWriter::Decimal(int64_t value) {
  char digits[20];
  int count = 0;
  // Works on the magnitude as unsigned so that the most negative value prints too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // Digits are gathered least significant first and written back in reverse after the sign, so -42
  // collects '2', '4' and prints "-42".
  if (value < 0) Char('-');
  while (count > 0) Char(digits[--count]);
  return *this;
}

SignalSafeWriter& SignalSafeWriter::HexBytes(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < count; ++i) {
    Char(kDigits[bytes[i] >> 4]);
    Char(kDigits[bytes[i] & 15]);
  }
  return *this;
}

void SignalSafeWriter::Flush() {
  size_t done = 0;
  while (ok_ && done < used_) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    // A write interrupted by a signal is retried; a write of zero bytes counts as a failure, so
    // the loop cannot spin without progress.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The buffer is emptied even after a failure, so later output is dropped; once ok_ is false no
  // further write is tried.
  used_ = 0;
}

}  // namespace crash
