/*
 * Derives the login machine identifier by salting and hashing the trimmed machine-id file, or the
 * host name when that file is empty or unreadable.
 */
#include "service/machine_id.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "text/split.h"

namespace service {

std::string MachineIdentifier(const std::filesystem::path& machine_id_file) {
  std::string source;
  {
    std::ifstream in(machine_id_file);
    std::stringstream s;
    s << in.rdbuf();
    source = text::Trim(s.str());
  }
  if (source.empty()) {
    // The zeroed buffer and the size one short keep a terminator even when the name is cut; if the
    // call fails, the salt alone is hashed.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) source = host;
  }
  static constexpr char kSalt[] = "VOVuzozo machine identifier v1:";
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, sizeof kSalt - 1, reinterpret_cast<const uint8_t*>(kSalt));
  sha256_update(&ctx, source.size(), reinterpret_cast<const uint8_t*>(source.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Only the first 16 of the 32 digest bytes are kept, which gives 32 hex digits.
  for (int i = 0; i < 16; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace service
