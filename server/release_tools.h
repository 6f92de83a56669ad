#pragma once
// freightctl's release commands: make the signing key pair and sign an update executable.
// freightd serves a signed release from its syslog/ folder: the executable and "<name>.sig".
#include <map>
#include <ostream>
#include <string>

namespace freightctl {

// Runs "release-keygen" (--out DIR: writes release.key readable by the owner only, prints the
// public key for the clients' [keys] update_public_key) or "release-sign" (--key FILE
// --file PATH [--serve DIR]: writes PATH.sig, and with --serve copies both into DIR/syslog/).
// Returns the exit code, or -1 when the command is not one of these.
int RunReleaseCommand(const std::string& command, const std::map<std::string, std::string>& options,
                      std::ostream& out, std::ostream& err);

}  // namespace freightctl
