#pragma once
// freightctl's commands on a client's data folder (support and the demo): list the saved
// accounts without their passwords, dump the deciphered configuration store, and save a login
// for automatic sign-in.
#include <map>
#include <ostream>
#include <string>

namespace freightctl {

// Runs "client-accounts", "client-dump" or "client-save-login" with its options
// (--client-data DIR, --account A, --password P, --auto 0|1). Returns the exit code, or -1 when
// the command is not one of these.
int RunClientFolderCommand(const std::string& command, const std::map<std::string, std::string>& options,
                           std::ostream& out, std::ostream& err);

}  // namespace freightctl
