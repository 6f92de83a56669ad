#pragma once
// A client installed by the system's package manager cannot replace its own executable (the user
// may not write it, and the package manager owns the file). There the update worker only finds
// out that a newer version exists and the user is told how the package manager brings it in.
#include <filesystem>
#include <string>

namespace maintenance {

// The package that carries the client, as the package manager names it.
inline constexpr char kClientPackageName[] = "vovuzozo";

class RestartHost;

// True when this user may replace the executable: write it and rename over it in its folder, and
// it does not lie in the package manager's folders under /usr (root may write those too).
bool CanReplaceExecutable(const std::filesystem::path& executable);

// What the user is told: the newer version (its name when the service gave one) and the package
// manager's command that installs it.
std::string PackageUpdateText(const std::string& version_name);

// Shows PackageUpdateText in a message box; the client goes on running.
void HandlePackageUpdate(RestartHost& host, const std::string& version_name);

}  // namespace maintenance
