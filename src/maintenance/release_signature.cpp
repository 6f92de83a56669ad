/*
 * Ed25519 keys, detached signatures and their hexadecimal form, built on Nettle. Keys pass through
 * KeyBytes, which checks for exactly 64 digits before FromHex decodes them, and files are read
 * whole before SignBytes or VerifyBytes sees their bytes. GenerateReleaseKeyPair draws its seed
 * from getrandom and derives the public half through PublicKeyOf.
 */
#include "maintenance/release_signature.h"

#include <nettle/eddsa.h>
#include <sys/random.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace maintenance {
namespace {

const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

std::optional<std::string> KeyBytes(std::string_view hex) {
  // The length test comes first because FromHex accepts any even-length hex text, so a 30- or
  // 40-byte key would otherwise reach Nettle, which reads exactly kKeySize bytes.
  if (hex.size() != 2 * kKeySize) return std::nullopt;
  return FromHex(hex);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

void FillRandom(uint8_t* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    // getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from where it stopped and retries on EINTR; any other error throws rather than
    // leave part of the seed unfilled.
    const ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random source for a release key");
    }
    filled += static_cast<size_t>(got);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    // High nibble first: the byte 0xA5 becomes 'a' then '5'.
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Reverses ToHex: "a5" gives high 10 and low 5, so 10 << 4 | 5 = 0xA5; upper-case digits
    // decode the same.
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

ReleaseKeyPair GenerateReleaseKeyPair() {
  uint8_t seed[kKeySize];
  FillRandom(seed, sizeof seed);
  ReleaseKeyPair pair;
  pair.private_key_hex = ToHex(std::string_view(reinterpret_cast<const char*>(seed), sizeof seed));
  // The seed was just encoded to 64 hex digits, so PublicKeyOf cannot return nullopt here.
  pair.public_key_hex = *PublicKeyOf(pair.private_key_hex);
  return pair;
}

std::optional<std::string> PublicKeyOf(std::string_view private_key_hex) {
  const auto seed = KeyBytes(private_key_hex);
  if (!seed) return std::nullopt;
  uint8_t public_key[ED25519_KEY_SIZE];
  ed25519_sha512_public_key(public_key, Bytes(*seed));
  return ToHex(std::string_view(reinterpret_cast<const char*>(public_key), sizeof public_key));
}

std::optional<std::string> SignBytes(std::string_view private_key_hex, std::string_view bytes) {
  const auto seed = KeyBytes(private_key_hex);
  if (!seed) return std::nullopt;
  uint8_t public_key[ED25519_KEY_SIZE];
  // Nettle's signing call takes the public key together with the seed, so it is derived again from
  // the seed for every signature.
  ed25519_sha512_public_key(public_key, Bytes(*seed));
  std::string signature(ED25519_SIGNATURE_SIZE, '\0');
  ed25519_sha512_sign(public_key, Bytes(*seed), bytes.size(), Bytes(bytes),
                      reinterpret_cast<uint8_t*>(signature.data()));
  return signature;
}

std::optional<std::string> SignFile(std::string_view private_key_hex, const std::filesystem::path& path) {
  if (!KeyBytes(private_key_hex)) return std::nullopt;
  const auto content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  return SignBytes(private_key_hex, *content);
}

bool VerifyBytes(std::string_view public_key_hex, std::string_view bytes, std::string_view signature) {
  const auto key = KeyBytes(public_key_hex);
  if (!key || signature.size() != kSignatureSize) return false;
  // Nettle returns 1 only for a signature that verifies; the size check above keeps a shorter
  // signature from being read past its end.
  return ed25519_sha512_verify(Bytes(*key), bytes.size(), Bytes(bytes), Bytes(signature)) == 1;
}

bool VerifyFile(std::string_view public_key_hex, const std::filesystem::path& path,
                std::string_view signature) {
  const auto content = ReadWholeFile(path);
  return content && VerifyBytes(public_key_hex, *content, signature);
}

}  // namespace maintenance
