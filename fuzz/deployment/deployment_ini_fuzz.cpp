// The deployment settings file is named by the environment: any text reads as settings or as a
// clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deployment/ini.h"
#include "deployment/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)deployment::ParseIni(text);
  (void)deployment::LoadFromText(text, "fuzz.ini");
  return 0;
}
