#pragma once
// Server selection rules as pure functions: the server list, the echo probe datagram and its
// answer, the excluded network, and the order in which servers are tried.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sotp {

// Probe answers: round-trip milliseconds -> dotted address; equal times keep arrival order.
using ProbeResults = std::multimap<uint32_t, std::string>;

// The four built-in addresses ("a|b|c|d", in their order), then "1.<domain>" ... "10.<domain>".
std::vector<std::string> BuildServerList(const std::string& servers_text, const std::string& domain);
// The first built-in address: the server tried when no probe answered.
std::string FallbackServer(const std::string& servers_text);

constexpr size_t kEchoProbeBytes = 12;
constexpr size_t kEchoAnswerBytes = 14;

// 02 00 01 | 00 00 00 04 | tick (32-bit little-endian) | 03
std::string EchoProbeDatagram(uint32_t tick);
// The tick of the probe an answer echoes (bytes 9..12, little-endian); false unless the datagram
// is exactly 14 bytes.
bool ReadEchoAnswer(const void* data, size_t size, uint32_t* tick);
// The answer a service gives to a probe: 02 00 01 | 00 00 00 06 | 00 00 | tick | 03.
// Empty when the datagram is not a probe.
std::string ComposeEchoAnswer(const void* probe, size_t size);

// True when the dotted address lies in the excluded network (a prefix like "198.51.100.").
// An empty prefix excludes nothing.
bool IsExcludedAddress(const std::string& dotted, const std::string& excluded_prefix);

// Candidates from probe answers: the preferred address first (when set and not preferred-only),
// then every answering address fastest first, each address once.
std::vector<std::string> CandidatesFrom(const ProbeResults& results, const std::string& preferred,
                                        bool preferred_only);

}  // namespace sotp
