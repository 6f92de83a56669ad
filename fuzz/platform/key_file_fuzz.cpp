// Key files and user-dirs.dirs are read from the user's folders: any bytes must parse safely,
// and every value written must read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "platform/key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  platform::ReadKeyFileValue(input, "Install", "Path");
  platform::DesktopFolderFromUserDirs(input, "/home/u");
  platform::UnescapeKeyFileValue(input);

  const std::string text = platform::FormatKeyFile({{"G", {{"K", input}}}});
  if (platform::ReadKeyFileValue(text, "G", "K") != input) std::abort();
  return 0;
}
