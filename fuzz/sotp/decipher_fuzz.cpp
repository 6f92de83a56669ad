// Deciphering outside bytes: never writes past its buffer; every block engine gives the same
// answer; what deciphers enciphers back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sotp/cipher.h"
#include "sotp/tea_engine.h"

namespace {

bool DecipherWith(sotp::TeaEngine engine, std::string_view cipher, const std::string& key,
                  std::string* plain) {
  sotp::UseTeaEngine(engine);
  return sotp::CCrypter::Decipher(cipher, key, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = "k3pxw7ra9,mqtzhe";
  static const bool has_avx512 = sotp::TeaEngineAvailable(sotp::TeaEngine::kAvx512);
  const std::string_view cipher(reinterpret_cast<const char*>(data), size);
  std::string plain;
  const bool ok = DecipherWith(sotp::TeaEngine::kPortable, cipher, key, &plain);
  if (has_avx512) {
    std::string other;
    if (DecipherWith(sotp::TeaEngine::kAvx512, cipher, key, &other) != ok || (ok && other != plain))
      std::abort();
  }
  if (!ok) return 0;
  if (plain.size() + 10 > size) std::abort();
  std::string back;
  if (!sotp::CCrypter::Decipher(sotp::CCrypter::Encipher(plain, key), key, &back) || back != plain)
    std::abort();
  return 0;
}
