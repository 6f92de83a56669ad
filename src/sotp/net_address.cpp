/*
 * Converts between dotted IPv4 text and in_addr with inet_pton and inet_ntop, and resolves host
 * names to their first IPv4 address through getaddrinfo; LocalAddress resolves the machine's own
 * host name the same way.
 */
#include "sotp/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace sotp {

bool ParseDottedIpv4(const std::string& text, in_addr* address) {
  in_addr parsed{};
  // inet_pton returns 1 only for a complete dotted quad; *address is left untouched on failure.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  if (address) *address = parsed;
  return true;
}

std::string DottedText(const in_addr& address) {
  char buffer[INET_ADDRSTRLEN] = {0};
  if (!inet_ntop(AF_INET, &address, buffer, sizeof buffer)) return std::string();
  return buffer;
}

std::string LookUpAddress(const std::string& host) {
  if (host.empty()) return std::string();
  in_addr direct{};
  // Dotted input is normalised and returned without asking the resolver.
  if (ParseDottedIpv4(host, &direct)) return DottedText(direct);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return std::string();
  std::string text;
  for (addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      text = DottedText(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
      break;
    }
  }
  // The result list is freed whether or not an IPv4 entry was found.
  freeaddrinfo(result);
  return text;
}

std::string LocalAddress() {
  char name[HOST_NAME_MAX + 1] = {0};
  // At most size-1 bytes go into a zeroed buffer, so the name stays terminated even when cut
  // short.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::string();
  return LookUpAddress(name);
}

}  // namespace sotp
