#pragma once
// Signed releases. An update executable is published together with a detached signature: the
// file at the same address with ".sig" appended, holding the raw 64-byte Ed25519 (SHA-512)
// signature of the executable's bytes. The client starts a downloaded executable only when that
// signature verifies against the deployment's update public key.
//
// Keys are written as hexadecimal text: a private key is its 32-byte seed (64 hex digits), a
// public key its 32 bytes (64 hex digits, the form of the [keys] update_public_key setting).
//
// For the release tools (freightctl signs, freightd serves):
//   ReleaseKeyPair pair = GenerateReleaseKeyPair();
//   std::optional<std::string> sig = SignFile(pair.private_key_hex, "vovuzozo");  // 64 bytes
//   // publish sig as "<executable address>.sig"; give pair.public_key_hex to the clients.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace maintenance {

inline constexpr size_t kSignatureSize = 64;  // bytes of a detached signature
inline constexpr size_t kKeySize = 32;        // bytes of a private seed or a public key

struct ReleaseKeyPair {
  std::string private_key_hex;  // keep secret: whoever has it can sign releases
  std::string public_key_hex;
};

// A new key pair from the system's random source.
ReleaseKeyPair GenerateReleaseKeyPair();

// The public key (64 hex digits) of a private key; nullopt when the private key is not 64 hex digits.
std::optional<std::string> PublicKeyOf(std::string_view private_key_hex);

// The detached signature (64 raw bytes) of the bytes; nullopt for a malformed private key.
std::optional<std::string> SignBytes(std::string_view private_key_hex, std::string_view bytes);

// The detached signature (64 raw bytes) of the file's content; nullopt for a malformed private key
// or an unreadable file.
std::optional<std::string> SignFile(std::string_view private_key_hex, const std::filesystem::path& path);

// True when signature is a valid signature of bytes under the public key. An empty or malformed
// key, or a signature that is not 64 bytes, never verifies.
bool VerifyBytes(std::string_view public_key_hex, std::string_view bytes, std::string_view signature);

// VerifyBytes over the file's content; false when the file cannot be read.
bool VerifyFile(std::string_view public_key_hex, const std::filesystem::path& path,
                std::string_view signature);

// Hexadecimal text of bytes (lower case) and back; nullopt for an odd length or a non-hex digit.
std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace maintenance
