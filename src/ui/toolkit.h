#pragma once
// Start and stop of the toolkit: the Qt application, the data folder whose skin folder every
// window reads, installation of the program's skin into it, and the CJK face substitutions.
#include <filesystem>
#include <memory>

#include "ui/skin_folder.h"

class QApplication;

namespace ui {

class Toolkit {
 public:
  // Creates the Qt application unless one exists already.
  Toolkit(int& argc, char** argv);
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // The data folder; windows read layouts and images from its skin folder.
  static void SetResourceRoot(const std::filesystem::path& data_folder);
  static std::filesystem::path ResourceRoot();

  // Where the program's own copy of the skin is: VOVUZOZO_SKIN_DIR if set, else "skin" beside
  // the executable, else share/vovuzozo/skin above it, else the source tree's skin (a program
  // run from its build folder). Empty when none exists.
  static std::filesystem::path InstalledSkinFolder();
  // Brings the data folder's skin folder up to date from the installed copy (files missing or
  // older there are copied) and makes it the current skin folder.
  static SkinInstallResult InstallSkin(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& installed_skin = InstalledSkinFolder());

  // Saves an image of every shown window as <dir>/<class name>.png every interval while the
  // message loop runs (demos without a display, and support).
  static void RecordWindowImages(const std::filesystem::path& dir, int interval_ms = 2000);

  // Runs the message loop until Quit.
  static int Run();
  static void Quit(int code = 0);

 private:
  std::unique_ptr<QApplication> app_;
};

}  // namespace ui
