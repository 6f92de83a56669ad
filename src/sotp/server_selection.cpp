/*
 * Builds the ordered server list, encodes and decodes the echo probe datagrams that carry a 32-bit
 * little-endian tick, tests addresses against an excluded prefix, and orders probe results into
 * connection candidates. The functions are independent and keep no state.
 */
#include "sotp/server_selection.h"

#include <algorithm>

namespace sotp {

std::vector<std::string> BuildServerList(const std::string& servers_text, const std::string& domain) {
  std::vector<std::string> list;
  size_t start = 0;
  // The <= lets the empty piece after a trailing '|' be reached, and empty pieces are skipped;
  // "a||b|" gives a and b, then the ten domain names.
  while (start <= servers_text.size()) {
    const size_t bar = servers_text.find('|', start);
    const std::string entry =
        servers_text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!entry.empty()) list.push_back(entry);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (int i = 1; i <= 10; ++i) list.push_back(std::to_string(i) + "." + domain);
  return list;
}

std::string FallbackServer(const std::string& servers_text) {
  // Gives the whole text when it has no '|', and an empty string when the text starts with '|'.
  return servers_text.substr(0, servers_text.find('|'));
}

std::string EchoProbeDatagram(uint32_t tick) {
  std::string d = {'\x02', '\x00', '\x01', '\x00', '\x00', '\x00', '\x04'};
  // The tick is appended lowest byte first, bringing the datagram to 12 bytes.
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>(tick >> (8 * i)));
  d.push_back('\x03');
  return d;
}

bool ReadEchoAnswer(const void* data, size_t size, uint32_t* tick) {
  // Only the size is checked, not the content bytes.
  if (!data || size != kEchoAnswerBytes) return false;
  const auto* b = static_cast<const unsigned char*>(data);
  if (tick)
    *tick = uint32_t{b[9]} | (uint32_t{b[10]} << 8) | (uint32_t{b[11]} << 16) | (uint32_t{b[12]} << 24);
  return true;
}

std::string ComposeEchoAnswer(const void* probe, size_t size) {
  if (!probe || size != kEchoProbeBytes) return std::string();
  const auto* b = static_cast<const unsigned char*>(probe);
  if (b[0] != 0x02 || b[1] != 0x00 || b[2] != 0x01 || b[11] != 0x03) return std::string();
  std::string a = {'\x02', '\x00', '\x01', '\x00', '\x00', '\x00', '\x06', '\x00', '\x00'};
  // Probe bytes 7..10, the tick, become answer bytes 9..12, making 14 bytes in all.
  a.append(reinterpret_cast<const char*>(b + 7), 4);
  a.push_back('\x03');
  return a;
}

bool IsExcludedAddress(const std::string& dotted, const std::string& excluded_prefix) {
  // compare stops at the end of the dotted text, so an address shorter than the prefix never
  // matches.
  return !excluded_prefix.empty() && dotted.compare(0, excluded_prefix.size(), excluded_prefix) == 0;
}

std::vector<std::string> CandidatesFrom(const ProbeResults& results, const std::string& preferred,
                                        bool preferred_only) {
  std::vector<std::string> list;
  if (!preferred_only && !preferred.empty()) list.push_back(preferred);
  // The multimap iterates by ascending round-trip time, and the find keeps only the first
  // occurrence of an address.
  for (const auto& [time, address] : results) {
    if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
  }
  return list;
}

}  // namespace sotp
