#pragma once
// CCrypter: the transport cipher. TEA with 16 cycles on big-endian 64-bit blocks, in a chained
// mode with a random-length random header and a 7-byte zero trailer that detects tampering.
// A plaintext of n bytes becomes n + 10 + p bytes, p = (8 - (n + 10) % 8) % 8.
// The key is 16 bytes (the deployment's transport key), given to every operation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sotp {

class CCrypter {
 public:
  virtual ~CCrypter() = default;

  // Cipher length for a plaintext of n bytes.
  static size_t CipherLength(size_t n) { return n + 10 + (8 - (n + 10) % 8) % 8; }

  // Enciphers into out (capacity bytes); the cipher length, or -1 when it does not fit or the
  // key is not 16 bytes.
  static int Encipher(const uint8_t* plain, size_t length, std::string_view key, uint8_t* out,
                      size_t capacity);
  // Deciphers into out (capacity bytes); the plaintext length, or -1 on any malformed input
  // (length not a multiple of 8 or below 16, bad padding count, non-zero trailer, no room).
  static int Decipher(const uint8_t* cipher, size_t length, std::string_view key, uint8_t* out,
                      size_t capacity);

  // Conveniences over strings; Decipher gives false on malformed input.
  static std::string Encipher(std::string_view plain, std::string_view key);
  static bool Decipher(std::string_view cipher, std::string_view key, std::string* plain);
};

}  // namespace sotp
