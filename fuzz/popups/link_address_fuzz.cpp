// A link of a notice or an advert is outside text: whatever it holds, only an http or https
// address with a host is ever handed to the desktop's browser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mainwindow/popups/link_opener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string target(reinterpret_cast<const char*>(data), size);
  const std::string address = popups::WebAddressOf(target);
  if (address.empty()) return 0;
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) std::abort();
  // What was accepted reads as itself again.
  if (popups::WebAddressOf(address) != address) std::abort();
  return 0;
}
