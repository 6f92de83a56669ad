#include "sotp/cipher.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace sotp {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 16;

struct Key {
  uint32_t k[4];
};

uint32_t LoadBe(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void StoreBe(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool MakeKey(std::string_view text, Key* key) {
  if (text.size() != 16) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  for (int i = 0; i < 4; ++i) key->k[i] = LoadBe(b + 4 * i);
  return true;
}

uint64_t EncryptBlock(uint64_t block, const Key& key) {
  uint32_t y = static_cast<uint32_t>(block >> 32), z = static_cast<uint32_t>(block);
  uint32_t sum = 0;
  // Each cycle waits on the one before: unrolled, only that chain of dependent steps remains.
#pragma GCC unroll 16
  for (int i = 0; i < kCycles; ++i) {
    sum += kDelta;
    y += (((z << 4) + key.k[0]) ^ ((z >> 5) + key.k[1])) ^ (z + sum);
    z += (((y << 4) + key.k[2]) ^ ((y >> 5) + key.k[3])) ^ (y + sum);
  }
  return (uint64_t{y} << 32) | z;
}

uint64_t DecryptBlock(uint64_t block, const Key& key) {
  uint32_t y = static_cast<uint32_t>(block >> 32), z = static_cast<uint32_t>(block);
  uint32_t sum = kDelta * kCycles;  // 0xE3779B90
#pragma GCC unroll 16
  for (int i = 0; i < kCycles; ++i) {
    z -= (((y << 4) + key.k[2]) ^ ((y >> 5) + key.k[3])) ^ (y + sum);
    y -= (((z << 4) + key.k[0]) ^ ((z >> 5) + key.k[1])) ^ (z + sum);
    sum -= kDelta;
  }
  return (uint64_t{y} << 32) | z;
}

uint64_t LoadBlock(const uint8_t* p) {
  return (uint64_t{LoadBe(p)} << 32) | LoadBe(p + 4);
}

void StoreBlock(uint8_t* p, uint64_t v) {
  StoreBe(p, static_cast<uint32_t>(v >> 32));
  StoreBe(p + 4, static_cast<uint32_t>(v));
}

// Padding only needs unpredictable-looking filler, not secrecy.
uint32_t RandomWord() {
  thread_local std::minstd_rand engine(std::random_device{}());
  return static_cast<uint32_t>(engine());
}

}  // namespace

int CCrypter::Encipher(const uint8_t* plain, size_t n, std::string_view key_text, uint8_t* out,
                       size_t capacity) {
  Key key;
  if (!MakeKey(key_text, &key) || (n > 0 && !plain) || !out) return -1;
  const size_t pad = (8 - (n + 10) % 8) % 8;
  const size_t total = n + 10 + pad;
  if (total > capacity || total > 0x7fffffff) return -1;

  // Lay out the padded plaintext in the output, then encipher it block by block in place.
  out[0] = static_cast<uint8_t>((RandomWord() & 0xF8u) | pad);
  for (size_t i = 1; i < 1 + pad + 2; ++i) out[i] = static_cast<uint8_t>(RandomWord() >> 8);
  if (n > 0) std::memmove(out + 3 + pad, plain, n);
  std::memset(out + 3 + pad + n, 0, 7);

  uint64_t prev_x = 0, prev_y = 0;
  for (size_t at = 0; at < total; at += 8) {
    const uint64_t x = LoadBlock(out + at) ^ prev_y;
    const uint64_t y = EncryptBlock(x, key) ^ prev_x;
    StoreBlock(out + at, y);
    prev_x = x;
    prev_y = y;
  }
  return static_cast<int>(total);
}

int CCrypter::Decipher(const uint8_t* cipher, size_t length, std::string_view key_text, uint8_t* out,
                       size_t capacity) {
  Key key;
  if (!MakeKey(key_text, &key) || !cipher || length % 8 != 0 || length < 16 || length > 0x7fffffff) return -1;

  uint64_t x = DecryptBlock(LoadBlock(cipher), key);
  uint8_t block[8];
  StoreBlock(block, x);
  const size_t pad = block[0] & 7u;
  if (length < pad + 10) return -1;
  const size_t m = length - pad - 10;
  if (m > capacity || (m > 0 && !out)) return -1;

  // Padded-plaintext positions: header [0, 3 + pad), message [3 + pad, 3 + pad + m), zeros after.
  const size_t message_at = 3 + pad;
  const size_t zeros_at = length - 7;
  uint64_t prev_y = 0;
  for (size_t at = 0;; at += 8) {
    const uint64_t y = LoadBlock(cipher + at);
    if (at > 0) {
      x = DecryptBlock(y ^ x, key);
      StoreBlock(block, x ^ prev_y);
    }
    prev_y = y;
    const size_t from = std::max(at, message_at), to = std::min(at + 8, zeros_at);
    if (from < to) std::memcpy(out + (from - message_at), block + (from - at), to - from);
    for (size_t i = std::max(at, zeros_at); i < at + 8; ++i) {
      if (block[i - at] != 0) return -1;
    }
    if (at + 8 >= length) break;
  }
  return static_cast<int>(m);
}

std::string CCrypter::Encipher(std::string_view plain, std::string_view key) {
  std::string out(CipherLength(plain.size()), '\0');
  int n = Encipher(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), key,
                   reinterpret_cast<uint8_t*>(out.data()), out.size());
  if (n < 0) return std::string();
  return out;
}

bool CCrypter::Decipher(std::string_view cipher, std::string_view key, std::string* plain) {
  std::string out(cipher.size(), '\0');
  int n = Decipher(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), key,
                   reinterpret_cast<uint8_t*>(out.data()), out.size());
  if (n < 0) return false;
  out.resize(static_cast<size_t>(n));
  if (plain) *plain = std::move(out);
  return true;
}

}  // namespace sotp
