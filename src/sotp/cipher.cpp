#include "sotp/cipher.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

#include "sotp/tea_engine.h"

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

// Chain state between blocks: X and Y of the block before (both zero before the first block).
struct Chain {
  uint64_t x = 0, y = 0;
};

// Enciphers `count` blocks of padded plaintext in place, from a fresh chain.
void EncipherBlocksPortable(uint8_t* buf, size_t count, const Key& key) {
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
void DecipherBlocksPortable(const uint8_t* in, size_t count, const Key& key, Chain* chain, uint8_t* out) {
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

#if defined(__x86_64__)
// The same mode with one block in an XMM register: lane 0 the first (big-endian) word, lane 1 the
// second. A TEA half-cycle is shift, add, one three-way XOR (vpternlogd) and subtract: four steps
// on the chain instead of five.
#define VOVUZOZO_AVX512 __attribute__((target("avx512f,avx512vl")))

VOVUZOZO_AVX512 inline __m128i ByteSwapWords() {
  return _mm_set_epi8(15, 14, 13, 12, 11, 10, 9, 8, 4, 5, 6, 7, 0, 1, 2, 3);
}

VOVUZOZO_AVX512 inline __m128i LoadBlockVec(const uint8_t* p) {
  return _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), ByteSwapWords());
}

VOVUZOZO_AVX512 inline void StoreBlockVec(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, ByteSwapWords()));
}

// uint64 block (first word high) <-> vector layout.
VOVUZOZO_AVX512 inline __m128i FromU64(uint64_t v) {
  return _mm_shuffle_epi32(_mm_cvtsi64_si128(static_cast<long long>(v)), 0xE1);
}
VOVUZOZO_AVX512 inline uint64_t ToU64(__m128i v) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi32(v, 0xE1)));
}

struct VecKey {
  __m128i k[4];
  __m128i sum[kCycles + 1];  // sum[i] = i * delta
};

VOVUZOZO_AVX512 inline VecKey MakeVecKey(const Key& key) {
  VecKey v;
  for (int i = 0; i < 4; ++i) v.k[i] = _mm_set1_epi32(static_cast<int>(key.k[i]));
  for (int i = 0; i <= kCycles; ++i)
    v.sum[i] = _mm_set1_epi32(static_cast<int>(kDelta * static_cast<uint32_t>(i)));
  return v;
}

// ((v << 4) + a) ^ ((v >> 5) + b) ^ (v + sum)
VOVUZOZO_AVX512 inline __m128i Mix(__m128i v, __m128i a, __m128i b, __m128i sum) {
  return _mm_ternarylogic_epi32(_mm_add_epi32(_mm_slli_epi32(v, 4), a),
                                _mm_add_epi32(_mm_srli_epi32(v, 5), b), _mm_add_epi32(v, sum), 0x96);
}

VOVUZOZO_AVX512 inline __m128i EncryptBlockVec(__m128i block, const VecKey& key) {
  __m128i y = block, z = _mm_srli_epi64(block, 32);
#pragma GCC unroll 16
  for (int i = 1; i <= kCycles; ++i) {
    y = _mm_add_epi32(y, Mix(z, key.k[0], key.k[1], key.sum[i]));
    z = _mm_add_epi32(z, Mix(y, key.k[2], key.k[3], key.sum[i]));
  }
  return _mm_unpacklo_epi32(y, z);
}

// Deciphers the block held as its two words, each in lane 0 of its own register.
VOVUZOZO_AVX512 inline void DecryptWordsVec(__m128i& y, __m128i& z, const VecKey& key) {
#pragma GCC unroll 16
  for (int i = kCycles; i >= 1; --i) {
    z = _mm_sub_epi32(z, Mix(y, key.k[2], key.k[3], key.sum[i]));
    y = _mm_sub_epi32(y, Mix(z, key.k[0], key.k[1], key.sum[i]));
  }
}

VOVUZOZO_AVX512 void EncipherBlocksAvx512(uint8_t* buf, size_t count, const Key& key) {
  const VecKey vkey = MakeVecKey(key);
  __m128i prev_x = _mm_setzero_si128(), prev_y = _mm_setzero_si128();
  for (size_t i = 0; i < count; ++i) {
    const __m128i x = _mm_xor_si128(LoadBlockVec(buf + 8 * i), prev_y);
    const __m128i y = _mm_xor_si128(EncryptBlockVec(x, vkey), prev_x);
    StoreBlockVec(buf + 8 * i, y);
    prev_x = x;
    prev_y = y;
  }
}

VOVUZOZO_AVX512 void DecipherBlocksAvx512(const uint8_t* in, size_t count, const Key& key, Chain* chain,
                                          uint8_t* out) {
  const VecKey vkey = MakeVecKey(key);
  // X of the block before stays split in two words, so nothing but one XOR joins the blocks.
  const __m128i x = FromU64(chain->x);
  __m128i xy = x, xz = _mm_srli_epi64(x, 32), prev_y = FromU64(chain->y);
  for (size_t i = 0; i < count; ++i) {
    const __m128i y = LoadBlockVec(in + 8 * i);
    xy = _mm_xor_si128(y, xy);
    xz = _mm_xor_si128(_mm_srli_epi64(y, 32), xz);
    DecryptWordsVec(xy, xz, vkey);
    StoreBlockVec(out + 8 * i, _mm_xor_si128(_mm_unpacklo_epi32(xy, xz), prev_y));
    prev_y = y;
  }
  chain->x = ToU64(_mm_unpacklo_epi32(xy, xz));
  chain->y = ToU64(prev_y);
}
#endif

bool ProcessorHasAvx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#else
  return false;
#endif
}

TeaEngine BestEngine() {
  return ProcessorHasAvx512() ? TeaEngine::kAvx512 : TeaEngine::kPortable;
}

std::atomic<TeaEngine>& EngineInUse() {
  static std::atomic<TeaEngine> engine{BestEngine()};
  return engine;
}

void EncipherBlocks(uint8_t* buf, size_t count, const Key& key) {
#if defined(__x86_64__)
  if (EngineInUse().load(std::memory_order_relaxed) == TeaEngine::kAvx512) {
    return EncipherBlocksAvx512(buf, count, key);
  }
#endif
  EncipherBlocksPortable(buf, count, key);
}

void DecipherBlocks(const uint8_t* in, size_t count, const Key& key, Chain* chain, uint8_t* out) {
#if defined(__x86_64__)
  if (EngineInUse().load(std::memory_order_relaxed) == TeaEngine::kAvx512) {
    return DecipherBlocksAvx512(in, count, key, chain, out);
  }
#endif
  DecipherBlocksPortable(in, count, key, chain, out);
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

bool TeaEngineAvailable(TeaEngine engine) {
  return engine == TeaEngine::kPortable || ProcessorHasAvx512();
}

TeaEngine ActiveTeaEngine() {
  return EngineInUse().load();
}

bool UseTeaEngine(TeaEngine engine) {
  if (!TeaEngineAvailable(engine)) return false;
  EngineInUse().store(engine);
  return true;
}

}  // namespace sotp
