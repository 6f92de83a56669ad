/*
 * Builds and parses transport frames. EncodeFrame enciphers directly into the frame string after
 * the 7-byte header, then fills in the header and the 0x03 trailer. FrameReader keeps the received
 * bytes in one string plus a consumed offset. Feed compacts and appends, Wanted and Next read the
 * header at the offset, and Next moves the offset past each frame and deciphers it with the
 * reader's key. Once broken, the reader ignores all input.
 */
#include "sotp/frame.h"

#include <cstring>

#include "sotp/cipher.h"

namespace sotp {
namespace {

bool IsFrameStart(const unsigned char* p) {
  return p[0] == 0x02 && p[1] == 0x00 && p[2] == 0x01;
}

uint32_t LoadLe(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

std::string EncodeFrame(std::string_view plaintext, std::string_view key) {
  if (plaintext.empty()) return std::string();
  const size_t cipher_length = CCrypter::CipherLength(plaintext.size());
  // The 8 extra bytes are the 7-byte header and the trailer. A 5-byte plaintext gives cipher
  // 5+10+1=16 and a 24-byte frame with its trailer at index 23.
  std::string frame(cipher_length + 8, '\0');
  auto* out = reinterpret_cast<uint8_t*>(frame.data());
  const int n = CCrypter::Encipher(reinterpret_cast<const uint8_t*>(plaintext.data()), plaintext.size(), key,
                                   out + kFrameHeaderBytes, cipher_length);
  // Encipher returns -1 for a key that is not 16 bytes.
  if (n < 1) return std::string();
  const uint32_t l = static_cast<uint32_t>(n);
  out[0] = 0x02;
  out[1] = 0x00;
  out[2] = 0x01;
  out[3] = static_cast<uint8_t>(l);
  out[4] = static_cast<uint8_t>(l >> 8);
  out[5] = static_cast<uint8_t>(l >> 16);
  out[6] = static_cast<uint8_t>(l >> 24);
  out[kFrameHeaderBytes + l] = 0x03;
  return frame;
}

void FrameReader::Feed(const void* data, size_t length) {
  if (broken_ || length == 0) return;
  // Drop what was consumed before the buffer grows again.
  if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
  }
  buffer_.append(static_cast<const char*>(data), length);
}

size_t FrameReader::Wanted() const {
  const size_t have = Buffered();
  if (have < kFrameHeaderBytes) return kFrameHeaderBytes - have;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + consumed_);
  // 0 lets the caller go on to Next, which drops this header.
  if (!IsFrameStart(p)) return 0;
  const uint32_t l = LoadLe(p + 3);
  // 0 here makes the caller call Next, which reports kBroken.
  if (l > kMaxFrameCipherBytes) return 0;
  const size_t total = kFrameHeaderBytes + l + 1;
  return have >= total ? 0 : total - have;
}

FrameReader::Status FrameReader::Next(std::string* plaintext) {
  if (broken_) return Status::kBroken;
  const size_t have = Buffered();
  if (have < kFrameHeaderBytes) return Status::kNeedMore;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + consumed_);
  if (!IsFrameStart(p)) {
    // Not a frame start: these 7 bytes are lost, nothing searches for the next start.
    consumed_ += kFrameHeaderBytes;
    return Status::kDropped;
  }
  const uint32_t l = LoadLe(p + 3);
  if (l > kMaxFrameCipherBytes) {
    broken_ = true;
    return Status::kBroken;
  }
  const size_t total = kFrameHeaderBytes + l + 1;
  if (have < total) return Status::kNeedMore;
  // The offset moves before the trailer check, so a frame with a bad trailer is skipped whole.
  consumed_ += total;
  if (p[total - 1] != 0x03) return Status::kDropped;

  std::string out(l, '\0');
  // l bytes always suffice, because the plaintext is at least 10 bytes shorter than the cipher.
  const int n =
      CCrypter::Decipher(p + kFrameHeaderBytes, l, key_, reinterpret_cast<uint8_t*>(out.data()), out.size());
  if (n < 0) {
    broken_ = true;
    return Status::kBroken;
  }
  out.resize(static_cast<size_t>(n));
  if (plaintext) *plaintext = std::move(out);
  // The buffer resets only when fully consumed; otherwise Feed compacts it later.
  if (consumed_ == buffer_.size()) {
    buffer_.clear();
    consumed_ = 0;
  }
  return Status::kMessage;
}

}  // namespace sotp
