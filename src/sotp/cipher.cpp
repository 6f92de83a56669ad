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

// Hides where a value came from, so that the optimiser keeps the form the rounds below are written
// in instead of folding it back into the textbook one.
inline uint32_t Opaque(uint32_t v) {
  asm("" : "+r"(v));
  return v;
}

// ((v << 4) + a) ^ ((v >> 5) + b) ^ (v + sum)
inline uint32_t Mix(uint32_t v, uint32_t a, uint32_t b, uint32_t sum) {
  return (((v << 4) + a) ^ ((v >> 5) + b)) ^ (v + sum);
}

// The rounds wait on each other, so a block costs the latency of the chain of 32 half-cycles.
// Written plainly, a half-cycle is five steps long: update the word, shift, add the key, two
// XORs. Here the terms (v << 4) + a and v + sum of the updated word v' = v ± x come from the old
// word, computed while the previous half-cycle runs: (v' << 4) + a = ((v << 4) + a) ± (x << 4) and
// v' + sum = (v + sum) ± x. Only (v' >> 5) + b still waits on v', and it overlaps the first XOR,
// so the chain is four steps: update, shift, add, XOR.
uint64_t EncryptBlock(uint64_t block, const Key& key) {
  uint32_t y = static_cast<uint32_t>(block >> 32), z = static_cast<uint32_t>(block);
  uint32_t sum = kDelta;
  uint32_t x = Mix(z, key.k[0], key.k[1], sum);  // what the first cycle adds to y
#pragma GCC unroll 16
  for (int i = 0; i < kCycles; ++i) {
    uint32_t shifted = Opaque((y << 4) + key.k[2]), summed = Opaque(y + sum);
    y += x;
    x = ((shifted + (x << 4)) ^ ((y >> 5) + key.k[3])) ^ (summed + x);  // Mix(y) for z
    if (i == kCycles - 1) break;
    sum += kDelta;
    shifted = Opaque((z << 4) + key.k[0]);
    summed = Opaque(z + sum);
    z += x;
    x = ((shifted + (x << 4)) ^ ((z >> 5) + key.k[1])) ^ (summed + x);  // Mix(z) for the next y
  }
  z += x;
  return (uint64_t{y} << 32) | z;
}

uint64_t DecryptBlock(uint64_t block, const Key& key) {
  uint32_t y = static_cast<uint32_t>(block >> 32), z = static_cast<uint32_t>(block);
  uint32_t sum = kDelta * kCycles;               // 0xE3779B90
  uint32_t x = Mix(y, key.k[2], key.k[3], sum);  // what the first cycle takes from z
#pragma GCC unroll 16
  for (int i = 0; i < kCycles; ++i) {
    uint32_t shifted = Opaque((z << 4) + key.k[0]), summed = Opaque(z + sum);
    z -= x;
    x = ((shifted - (x << 4)) ^ ((z >> 5) + key.k[1])) ^ (summed - x);  // Mix(z) for y
    if (i == kCycles - 1) break;
    sum -= kDelta;
    shifted = Opaque((y << 4) + key.k[2]);
    summed = Opaque(y + sum);
    y -= x;
    x = ((shifted - (x << 4)) ^ ((y >> 5) + key.k[3])) ^ (summed - x);  // Mix(y) for the next z
  }
  y -= x;
  return (uint64_t{y} << 32) | z;
}

uint64_t LoadBlock(const uint8_t* p) {
  return (uint64_t{LoadBe(p)} << 32) | LoadBe(p + 4);
}

void StoreBlock(uint8_t* p, uint64_t v) {
  StoreBe(p, static_cast<uint32_t>(v >> 32));
  StoreBe(p + 4, static_cast<uint32_t>(v));
}

// Chain state between blocks: X and Y of the block before (both zero before the first block).
struct Chain {
  uint64_t x = 0, y = 0;
};

// Enciphers `count` blocks of padded plaintext in place, from a fresh chain.
void EncipherBlocks(uint8_t* buf, size_t count, const Key& key) {
  uint64_t prev_x = 0, prev_y = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t x = LoadBlock(buf + 8 * i) ^ prev_y;
    const uint64_t y = EncryptBlock(x, key) ^ prev_x;
    StoreBlock(buf + 8 * i, y);
    prev_x = x;
    prev_y = y;
  }
}

// Deciphers `count` cipher blocks, continuing `chain`, writing the plaintext blocks to `out`.
void DecipherBlocks(const uint8_t* in, size_t count, const Key& key, Chain* chain, uint8_t* out) {
  uint64_t x = chain->x, prev_y = chain->y;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t y = LoadBlock(in + 8 * i);
    x = DecryptBlock(y ^ x, key);
    StoreBlock(out + 8 * i, x ^ prev_y);
    prev_y = y;
  }
  chain->x = x;
  chain->y = prev_y;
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

  EncipherBlocks(out, total / 8, key);
  return static_cast<int>(total);
}

int CCrypter::Decipher(const uint8_t* cipher, size_t length, std::string_view key_text, uint8_t* out,
                       size_t capacity) {
  Key key;
  if (!MakeKey(key_text, &key) || !cipher || length % 8 != 0 || length < 16 || length > 0x7fffffff) return -1;

  Chain chain;
  uint8_t block[8];
  DecipherBlocks(cipher, 1, key, &chain, block);
  const size_t pad = block[0] & 7u;
  if (length < pad + 10) return -1;
  const size_t m = length - pad - 10;
  if (m > capacity || (m > 0 && !out)) return -1;

  // Padded-plaintext positions: header [0, 3 + pad), message [3 + pad, 3 + pad + m), zeros after.
  const size_t message_at = 3 + pad;
  const size_t zeros_at = length - 7;
  // Takes the message bytes and checks the trailer bytes of the block at `at`, held in `block`.
  auto take = [&](size_t at) {
    const size_t from = std::max(at, message_at), to = std::min(at + 8, zeros_at);
    if (from < to) std::memcpy(out + (from - message_at), block + (from - at), to - from);
    for (size_t i = std::max(at, zeros_at); i < at + 8; ++i) {
      if (block[i - at] != 0) return false;
    }
    return true;
  };
  if (!take(0)) return -1;
  size_t at = 8;
  for (; at < length && at < message_at; at += 8) {  // header blocks
    DecipherBlocks(cipher + at, 1, key, &chain, block);
    if (!take(at)) return -1;
  }
  // Blocks wholly inside the message go straight to the output.
  const size_t body = zeros_at > at ? (zeros_at - at) / 8 : 0;
  if (body > 0) {
    DecipherBlocks(cipher + at, body, key, &chain, out + (at - message_at));
    at += 8 * body;
  }
  for (; at < length; at += 8) {  // blocks holding the end of the message and the zero trailer
    DecipherBlocks(cipher + at, 1, key, &chain, block);
    if (!take(at)) return -1;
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
