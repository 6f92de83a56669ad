// Deciphering outside bytes: never writes past its buffer; what deciphers enciphers back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sotp/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = "k3pxw7ra9,mqtzhe";
  std::string plain;
  if (!sotp::CCrypter::Decipher(std::string_view(reinterpret_cast<const char*>(data), size), key, &plain))
    return 0;
  if (plain.size() + 10 > size) std::abort();
  std::string back;
  if (!sotp::CCrypter::Decipher(sotp::CCrypter::Encipher(plain, key), key, &back) || back != plain)
    std::abort();
  return 0;
}
