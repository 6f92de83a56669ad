// Parsing of received messages: never reads outside the message, and what it keeps is sane.
#include <cstdint>
#include <cstdlib>

#include "sotp/message.h"
#include "text/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sotp::CPPSotp2 m;
  if (!m.Parse(reinterpret_cast<const char*>(data), size)) return 0;
  if (!m.IsSessionKind() && !m.IsCallKind()) std::abort();
  for (const auto& [name, p] : m.ReceivedParams()) {
    if (!text::IsValidUtf8(name) || !text::IsValidUtf8(sotp::ReadTextOf(p))) std::abort();
    (void)m.ReadInt(name);
    (void)m.ReadFloat(name);
  }
  (void)m.ComposeCallReply(m.ResultCode());
  return 0;
}
