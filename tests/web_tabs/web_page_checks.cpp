/*
 * Points the deployment's portal and advert links at a web host on loopback, counts the web engine
 * processes this process started by reading /proc, and counts the dark pixels in a widget's area
 * of a saved window picture.
 */
#include "web_page_checks.h"

#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <fstream>
#include <string>

#include "deployment/settings.h"

namespace web_tabs {

void UseLoopbackWebLinks(uint16_t http_port) {
  deployment::Settings settings = deployment::Current();
  const std::string host = "http://127.0.0.1:" + std::to_string(http_port);
  settings.links["portal"] = host + "/portal.aspx?uid=KT_USERID&account=KT_USERNAME&sid=KT_SESSIONID";
  for (const char* place : {"left", "right", "side"}) {
    settings.links[std::string("webad") + place] = host + "/webad.aspx?pos=" + place;
  }
  deployment::Install(settings);
}

int EngineProcesses() {
  int count = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state, ppid;
    // The first four fields of /proc/<pid>/stat are pid, (comm), state and ppid. Entries that are
    // not processes have no stat file and are skipped.
    if (!(stat >> pid >> comm >> state >> ppid)) continue;
    if (ppid == parent && comm.find("QtWebEngine") != std::string::npos) ++count;
  }
  return count;
}

int DarkPixels(const std::filesystem::path& picture_file, const QWidget* widget) {
  const QImage picture(QString::fromStdString(picture_file.string()));
  // This is the widget's rectangle in window coordinates. An area that reaches past the picture,
  // or a picture that did not load, gives 0.
  const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  if (!picture.rect().contains(area)) return 0;
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // A pixel counts as dark when its gray value is below 160 of 255.
    for (int x = area.left(); x <= area.right(); ++x) dark += qGray(picture.pixel(x, y)) < 160 ? 1 : 0;
  }
  return dark;
}

}  // namespace web_tabs
