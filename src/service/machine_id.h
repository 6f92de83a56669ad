#pragma once
#include <filesystem>
#include <string>

namespace service {

// The machine identifier sent with every login: a stable SHA-256 digest (hex, upper case, 32
// digits) of the system's machine id with a salt of this program, so the raw id never leaves
// the machine. Falls back to the host name when no machine id is readable.
std::string MachineIdentifier(const std::filesystem::path& machine_id_file = "/etc/machine-id");

}  // namespace service
