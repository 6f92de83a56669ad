#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sotp/cipher.h"
#include "sotp/frame.h"
#include "test_peer.h"

namespace sotp {
namespace {

using testing::kKey;

TEST(CipherTest, LengthsAndPadding) {
  struct Case {
    size_t n, cipher, pad;
  };
  const std::vector<Case> cases = {{0, 16, 6},  {6, 16, 0},  {7, 24, 7},
                                   {14, 24, 0}, {15, 32, 7}, {100, 112, 2}};
  for (const Case& c : cases) {
    const std::string plain(c.n, 'x');
    EXPECT_EQ(CCrypter::CipherLength(c.n), c.cipher);
    std::vector<uint8_t> out(c.cipher);
    ASSERT_EQ(
        CCrypter::Encipher(reinterpret_cast<const uint8_t*>(plain.data()), c.n, kKey, out.data(), out.size()),
        static_cast<int>(c.cipher))
        << c.n;
    // One byte too little room fails.
    EXPECT_EQ(CCrypter::Encipher(reinterpret_cast<const uint8_t*>(plain.data()), c.n, kKey, out.data(),
                                 c.cipher - 1),
              -1);
    std::string back;
    ASSERT_TRUE(CCrypter::Decipher(std::string(out.begin(), out.end()), kKey, &back));
    EXPECT_EQ(back, plain);
    // Room for exactly the plaintext is enough; one byte less is not.
    std::vector<uint8_t> room(c.n + 1);
    EXPECT_EQ(CCrypter::Decipher(out.data(), out.size(), kKey, room.data(), c.n), static_cast<int>(c.n));
    if (c.n > 0) {
      EXPECT_EQ(CCrypter::Decipher(out.data(), out.size(), kKey, room.data(), c.n - 1), -1);
    }
  }
}

// The mode written out step by step from the published TEA round (16 cycles) and the chaining
// rule, independently of the library: it pins byte order, padding layout and chaining.
const uint32_t kKeyWords[4] = {0x6b337078, 0x77377261, 0x392c6d71, 0x747a6865};  // kKey, big-endian

void Tea16(uint32_t& y, uint32_t& z) {
  uint32_t sum = 0;
  for (int i = 0; i < 16; ++i) {
    sum += 0x9E3779B9u;
    y += ((z << 4) + kKeyWords[0]) ^ (z + sum) ^ ((z >> 5) + kKeyWords[1]);
    z += ((y << 4) + kKeyWords[2]) ^ (y + sum) ^ ((y >> 5) + kKeyWords[3]);
  }
}

void Tea16Inverse(uint32_t& y, uint32_t& z) {
  uint32_t sum = 0xE3779B90u;
  for (int i = 0; i < 16; ++i) {
    z -= ((y << 4) + kKeyWords[2]) ^ (y + sum) ^ ((y >> 5) + kKeyWords[3]);
    y -= ((z << 4) + kKeyWords[0]) ^ (z + sum) ^ ((z >> 5) + kKeyWords[1]);
    sum -= 0x9E3779B9u;
  }
}

uint64_t Load(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void Store(uint8_t* p, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint64_t Block(uint64_t v, void (*tea)(uint32_t&, uint32_t&)) {
  uint32_t y = static_cast<uint32_t>(v >> 32), z = static_cast<uint32_t>(v);
  tea(y, z);
  return (uint64_t{y} << 32) | z;
}

// Enciphers with a header whose random bytes are all `filler`.
std::string ReferenceEncipher(const std::string& plain, uint8_t filler) {
  const size_t pad = (8 - (plain.size() + 10) % 8) % 8;
  std::vector<uint8_t> padded(1, static_cast<uint8_t>((filler & 0xF8) | pad));
  padded.insert(padded.end(), pad + 2, filler);
  padded.insert(padded.end(), plain.begin(), plain.end());
  padded.insert(padded.end(), 7, 0);
  std::string cipher(padded.size(), '\0');
  uint64_t prev_x = 0, prev_y = 0;
  for (size_t at = 0; at < padded.size(); at += 8) {
    const uint64_t x = Load(&padded[at]) ^ prev_y;
    const uint64_t y = Block(x, Tea16) ^ prev_x;
    Store(reinterpret_cast<uint8_t*>(&cipher[at]), y);
    prev_x = x;
    prev_y = y;
  }
  return cipher;
}

// Deciphers and gives the padded plaintext, header and trailer included.
std::vector<uint8_t> ReferenceDecipherPadded(const std::string& cipher) {
  std::vector<uint8_t> padded(cipher.size());
  uint64_t x = 0, prev_y = 0;
  for (size_t at = 0; at < cipher.size(); at += 8) {
    const uint64_t y = Load(reinterpret_cast<const uint8_t*>(&cipher[at]));
    x = Block(y ^ x, Tea16Inverse);
    Store(&padded[at], x ^ prev_y);
    prev_y = y;
  }
  return padded;
}

std::string TextOfLength(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i * 7 % 53);
  return s;
}

// The cipher against the reference, both ways, over every padding count, the block boundaries of
// the header and the trailer, and messages long enough for the straight-to-output path.
TEST(CipherTest, MatchesTheReferenceBothWays) {
  std::vector<size_t> lengths = {300, 1021, 4096, 65536};
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t n : lengths) {
    const std::string plain = TextOfLength(n);
    for (uint8_t filler : {0x00, 0xA5}) {
      std::string out;
      ASSERT_TRUE(CCrypter::Decipher(ReferenceEncipher(plain, filler), kKey, &out)) << "n=" << n;
      EXPECT_EQ(out, plain) << "n=" << n;
    }
    const std::string cipher = CCrypter::Encipher(plain, kKey);
    const std::vector<uint8_t> padded = ReferenceDecipherPadded(cipher);
    ASSERT_EQ(padded.size(), CCrypter::CipherLength(n));
    const size_t pad = padded[0] & 7u;
    EXPECT_EQ(pad, (8 - (n + 10) % 8) % 8);
    EXPECT_EQ(std::string(padded.begin() + 3 + static_cast<long>(pad), padded.end() - 7), plain);
    EXPECT_EQ(std::vector<uint8_t>(padded.end() - 7, padded.end()), std::vector<uint8_t>(7, 0));
  }
  // The wrong key does not pass the zero check.
  EXPECT_FALSE(CCrypter::Decipher(ReferenceEncipher("ABCDEF", 0), "0123456789abcdef", nullptr));
}

TEST(CipherTest, MalformedAndTamperedInput) {
  for (size_t n : {0, 1, 7, 8, 9, 15, 17, 23}) {
    EXPECT_FALSE(CCrypter::Decipher(std::string(n, 'a'), kKey, nullptr)) << n;
  }
  const std::string cipher = CCrypter::Encipher("CALL SOTP/2.0 0\nCid: 1\n", kKey);
  ASSERT_EQ(cipher.size(), 40u);
  // Any change in the last block breaks the zero trailer.
  for (size_t i = cipher.size() - 8; i < cipher.size(); ++i) {
    for (uint8_t flip : {0x01, 0x80}) {
      std::string bad = cipher;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      EXPECT_FALSE(CCrypter::Decipher(bad, kKey, nullptr)) << i;
    }
  }
  // So does a change anywhere earlier: the chain carries it to the end.
  const std::string long_cipher = CCrypter::Encipher(TextOfLength(5000), kKey);
  for (size_t i : {size_t{0}, size_t{9}, size_t{2500}, long_cipher.size() - 9}) {
    std::string bad = long_cipher;
    bad[i] = static_cast<char>(bad[i] ^ 0x10);
    EXPECT_FALSE(CCrypter::Decipher(bad, kKey, nullptr)) << i;
  }
  // A key of the wrong size is refused.
  EXPECT_EQ(CCrypter::Encipher("abc", "short"), "");
}

TEST(CipherTest, RandomPaddingDiffersEachTime) {
  const std::string plain = "OPEN SOTP/2.0\nCid: 1\nApp: Rozozedar\n";
  const std::string a = CCrypter::Encipher(plain, kKey);
  const std::string b = CCrypter::Encipher(plain, kKey);
  EXPECT_NE(a, b);
  std::string pa, pb;
  ASSERT_TRUE(CCrypter::Decipher(a, kKey, &pa));
  ASSERT_TRUE(CCrypter::Decipher(b, kKey, &pb));
  EXPECT_EQ(pa, plain);
  EXPECT_EQ(pb, plain);
}

std::string FrameOf(const std::string& plain) {
  return EncodeFrame(plain, kKey);
}

TEST(FrameTest, LayoutOfOneFrame) {
  const std::string f = FrameOf("ABCDEFG");  // 7 bytes -> L = 24
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f.substr(0, 7), std::string("\x02\x00\x01\x18\x00\x00\x00", 7));
  EXPECT_EQ(f.back(), '\x03');
  EXPECT_EQ(EncodeFrame("", kKey), "");
}

TEST(FrameTest, ReassemblyInAnySplit) {
  const std::vector<std::string> messages = {"CALL SOTP/2.0 0\nCid: 1\n", std::string(3000, 'm'), "x"};
  std::string stream;
  for (const auto& m : messages) stream += FrameOf(m);
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{100}, stream.size()}) {
    FrameReader reader(kKey);
    std::vector<std::string> got;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      reader.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
      std::string plain;
      FrameReader::Status s;
      while ((s = reader.Next(&plain)) == FrameReader::Status::kMessage) got.push_back(plain);
      ASSERT_EQ(s, FrameReader::Status::kNeedMore);
      EXPECT_GE(reader.Wanted(), 1u);
    }
    EXPECT_EQ(got, messages) << chunk;
    EXPECT_EQ(reader.Buffered(), 0u);
  }
}

TEST(FrameTest, DroppedAndBrokenFrames) {
  using S = FrameReader::Status;
  std::string plain;
  {  // A frame with a bad trailer is dropped; the next one still arrives.
    FrameReader r(kKey);
    std::string bad = FrameOf("first message!!");  // 15 bytes -> L = 32
    bad.back() = '\x04';
    const std::string stream = bad + FrameOf("second");
    r.Feed(stream.data(), stream.size());
    EXPECT_EQ(r.Next(&plain), S::kDropped);
    EXPECT_EQ(r.Next(&plain), S::kMessage);
    EXPECT_EQ(plain, "second");
  }
  {  // A header that is not a frame start costs 7 bytes, then the stream goes on.
    FrameReader r(kKey);
    const std::string stream = std::string("garbage") + FrameOf("after");
    r.Feed(stream.data(), stream.size());
    EXPECT_EQ(r.Next(&plain), S::kDropped);
    EXPECT_EQ(r.Next(&plain), S::kMessage);
    EXPECT_EQ(plain, "after");
  }
  {  // A frame that does not decipher breaks the stream for good.
    FrameReader r(kKey);
    std::string bad = FrameOf("some text");
    bad[bad.size() - 2] ^= 0x10;
    const std::string stream = bad + FrameOf("never");
    r.Feed(stream.data(), stream.size());
    EXPECT_EQ(r.Next(&plain), S::kBroken);
    EXPECT_EQ(r.Next(&plain), S::kBroken);
  }
  {  // A length above 1 MiB (or "negative") is bad input, without waiting for its bytes.
    for (uint32_t l : {kMaxFrameCipherBytes + 8, 0x80000000u, 0xFFFFFFF8u}) {
      FrameReader r(kKey);
      const char header[7] = {2, 0, 1, char(l), char(l >> 8), char(l >> 16), char(l >> 24)};
      r.Feed(header, 7);
      EXPECT_EQ(r.Next(&plain), S::kBroken) << l;
    }
  }
  {  // L = 0 or 8 cannot decipher.
    FrameReader r(kKey);
    const char zero[8] = {2, 0, 1, 0, 0, 0, 0, 3};
    r.Feed(zero, 8);
    EXPECT_EQ(r.Next(&plain), S::kBroken);
  }
}

}  // namespace
}  // namespace sotp
