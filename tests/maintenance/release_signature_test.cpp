/*
 * Tests the release signing helpers: deriving a public key from a private seed, signing and
 * checking byte strings and files, making key pairs, and converting between hex and bytes. Keys
 * are passed as hex text, while signatures are raw bytes; FromHex and ToHex convert between the
 * two. Malformed or mismatched input must make a check false or return an empty optional.
 */
#include "maintenance/release_signature.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/isolation.h"

namespace maintenance {
namespace {

// RFC 8032, test 2: a known seed, its public key and the signature of the one byte 0x72.
constexpr char kSeed[] = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
constexpr char kPublic[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr char kSignature[] =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";

// PublicKeyOf gives hex text, while SignBytes gives raw bytes, which are compared with the hex
// signature decoded by FromHex.
TEST(ReleaseSignatureTest, MatchesTheStandardVectors) {
  EXPECT_EQ(PublicKeyOf(kSeed), kPublic);
  EXPECT_EQ(SignBytes(kSeed, "\x72"), FromHex(kSignature));
  EXPECT_TRUE(VerifyBytes(kPublic, "\x72", *FromHex(kSignature)));
}

// Two generated pairs differ, and a file's signature checks out only with the public key of the
// pair that made it. A missing file fails the check and cannot be signed.
TEST(ReleaseSignatureTest, GeneratedPairsSignFilesThatVerify) {
  const ReleaseKeyPair pair = GenerateReleaseKeyPair();
  const ReleaseKeyPair other = GenerateReleaseKeyPair();
  EXPECT_NE(pair.private_key_hex, other.private_key_hex);
  EXPECT_EQ(PublicKeyOf(pair.private_key_hex), pair.public_key_hex);

  const auto file = testsupport::MakeTempDir("sign") / "release";
  std::ofstream(file, std::ios::binary) << std::string("binary\0payload", 14);
  const auto signature = SignFile(pair.private_key_hex, file);
  ASSERT_TRUE(signature.has_value());
  EXPECT_EQ(signature->size(), kSignatureSize);
  EXPECT_TRUE(VerifyFile(pair.public_key_hex, file, *signature));
  EXPECT_FALSE(VerifyFile(other.public_key_hex, file, *signature));
  EXPECT_FALSE(VerifyFile(pair.public_key_hex, file.parent_path() / "absent", *signature));
  EXPECT_FALSE(SignFile(pair.private_key_hex, file.parent_path() / "absent").has_value());
}

// Each case changes one input from the good key, message and signature, and must fail. The flipped
// signature changes the lowest bit of the byte at index 10; the short signature has 63 bytes and
// the short key 62 hex characters.
TEST(ReleaseSignatureTest, NothingVerifiesWithoutTheRightKeyAndBytes) {
  const std::string message = "release bytes";
  const std::string good = *SignBytes(kSeed, message);
  std::string flipped = good;
  flipped[10] ^= 0x01;
  const struct {
    const char* what;
    std::string key, bytes, signature;
  } cases[] = {
      {"other bytes", kPublic, "release bytez", good},
      {"changed signature", kPublic, message, flipped},
      {"short signature", kPublic, message, good.substr(0, 63)},
      {"empty signature", kPublic, message, ""},
      {"empty key", "", message, good},
      {"key not hex", std::string(64, 'g'), message, good},
      {"short key", std::string(kPublic).substr(0, 62), message, good},
      {"another key", *PublicKeyOf(std::string(64, '1')), message, good},
  };
  EXPECT_TRUE(VerifyBytes(kPublic, message, good));
  for (const auto& c : cases) EXPECT_FALSE(VerifyBytes(c.key, c.bytes, c.signature)) << c.what;
}

// An empty seed, a 63-character seed and 64 non-hex characters are each refused, both by signing
// and by key derivation.
TEST(ReleaseSignatureTest, MalformedPrivateKeysSignNothing) {
  for (const std::string& key : {std::string(), std::string(63, 'a'), std::string(64, 'z')}) {
    EXPECT_FALSE(SignBytes(key, "x").has_value()) << key;
    EXPECT_FALSE(PublicKeyOf(key).has_value()) << key;
  }
}

// ToHex writes lowercase, FromHex reads either case, and an odd length or a non-hex character such
// as 'x' gives no value.
TEST(ReleaseSignatureTest, HexRoundTripsAndRejectsBadText) {
  const std::string bytes("\x00\x7f\x80\xff", 4);
  EXPECT_EQ(ToHex(bytes), "007f80ff");
  EXPECT_EQ(FromHex("007F80ff"), bytes);
  EXPECT_FALSE(FromHex("abc").has_value());
  EXPECT_FALSE(FromHex("0x").has_value());
}

}  // namespace
}  // namespace maintenance
