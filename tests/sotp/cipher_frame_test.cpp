#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sotp/cipher.h"
#include "sotp/frame.h"

namespace sotp {
namespace {

const std::string kKey = "k3pxw7ra9,mqtzhe";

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

// Known answer: a cipher text built step by step from the published TEA round (16 cycles) and
// the chaining rule, with a header of zero bytes, must decipher to the plaintext. This pins the
// byte order and the mode independently of Encipher.
TEST(CipherTest, KnownAnswerDecipher) {
  auto tea16 = [](uint32_t& y, uint32_t& z, const uint32_t k[4]) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i) {
      sum += 0x9E3779B9u;
      y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
      z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
  };
  const uint32_t k[4] = {0x6b337078, 0x77377261, 0x392c6d71, 0x747a6865};  // "k3pxw7ra9,mqtzhe" big-endian
  // Plaintext "ABCDEF": p = 0, padded = [0x00, r, r, 'A'..'F', 0 x 7] with r = 0.
  std::vector<uint8_t> padded = {0x00, 0x00, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> cipher(16);
  uint8_t prev_x[8] = {0}, prev_y[8] = {0};
  for (size_t b = 0; b < 2; ++b) {
    uint8_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = padded[8 * b + i] ^ prev_y[i];
    uint32_t y = (uint32_t{x[0]} << 24) | (uint32_t{x[1]} << 16) | (uint32_t{x[2]} << 8) | x[3];
    uint32_t z = (uint32_t{x[4]} << 24) | (uint32_t{x[5]} << 16) | (uint32_t{x[6]} << 8) | x[7];
    tea16(y, z, k);
    uint8_t e[8] = {uint8_t(y >> 24), uint8_t(y >> 16), uint8_t(y >> 8), uint8_t(y),
                    uint8_t(z >> 24), uint8_t(z >> 16), uint8_t(z >> 8), uint8_t(z)};
    for (int i = 0; i < 8; ++i) {
      cipher[8 * b + i] = e[i] ^ prev_x[i];
      prev_x[i] = x[i];
      prev_y[i] = cipher[8 * b + i];
    }
  }
  std::string plain;
  ASSERT_TRUE(CCrypter::Decipher(std::string(cipher.begin(), cipher.end()), kKey, &plain));
  EXPECT_EQ(plain, "ABCDEF");
  // The wrong key does not pass the zero check.
  EXPECT_FALSE(CCrypter::Decipher(std::string(cipher.begin(), cipher.end()), "0123456789abcdef", &plain));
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
