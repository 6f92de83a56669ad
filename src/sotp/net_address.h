#pragma once
// IPv4 address text and name lookups for the socket and the server selection.
#include <netinet/in.h>

#include <string>

namespace sotp {

// True when the text is a dotted IPv4 address ("a.b.c.d", each 0-255); fills *address when given.
bool ParseDottedIpv4(const std::string& text, in_addr* address = nullptr);
// Dotted text of an address.
std::string DottedText(const in_addr& address);
// First IPv4 address of a name lookup as dotted text; empty when the lookup fails. A dotted
// address is returned as it is.
std::string LookUpAddress(const std::string& host);
// The first IPv4 address of the local host name, as dotted text; empty when unavailable.
std::string LocalAddress();

}  // namespace sotp
