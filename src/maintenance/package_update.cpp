#include "maintenance/package_update.h"

#include <fcntl.h>
#include <unistd.h>

#include "maintenance/restart_handshake.h"

namespace maintenance {

bool CanReplaceExecutable(const std::filesystem::path& executable) {
  if (executable.empty()) return false;
  // The system's own program folders belong to the package manager, also when the user (root)
  // could write them; /usr/local is the administrator's.
  const std::string path = executable.lexically_normal().string();
  if (path.rfind("/usr/", 0) == 0 && path.rfind("/usr/local/", 0) != 0) return false;
  // The effective ids decide, as they do for the replacement itself.
  const auto writable = [](const std::filesystem::path& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  };
  return writable(executable) && writable(executable.parent_path());
}

std::string PackageUpdateText(const std::string& version_name) {
  const std::string version = version_name.empty() ? "" : "（" + version_name + "）";
  return "发现有新版本的客户端" + version +
         "。本客户端由系统的软件包管理器安装，不能自行升级，请用软件包管理器升级，例如：\n"
         "sudo apt update && sudo apt install --only-upgrade " +
         kClientPackageName;
}

void HandlePackageUpdate(RestartHost& host, const std::string& version_name) {
  host.ShowMessage(PackageUpdateText(version_name), kUpdateCaption);
}

}  // namespace maintenance
