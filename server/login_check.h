#pragma once
// freightctl's "login" command: logs an account in to a running service over the client's own
// protocol library and reports the login's result code. Operators check a fresh installation
// with it; the package check uses it on the unpacked programs.
#include <map>
#include <ostream>
#include <string>

namespace freightctl {

// Runs "login" with its options (--host H, default 127.0.0.1; --port N, default 8010;
// --account A; --password P; --timeout SECONDS, default 10). Prints "login result N"; exit code 0
// when the service accepted the login, 1 when it refused it or did not answer, 2 on bad options.
// Returns -1 when the command is not "login".
int RunLoginCheckCommand(const std::string& command, const std::map<std::string, std::string>& options,
                         std::ostream& out, std::ostream& err);

}  // namespace freightctl
