#pragma once
// What the web page tests look at, with or without the web engine linked: the links of a freightd
// on loopback, the engine's processes, and whether a page is drawn in a window's picture.
#include <cstdint>
#include <filesystem>

class QWidget;

namespace web_tabs {

// The deployment's portal and advert links, pointed at the web host on this port.
void UseLoopbackWebLinks(uint16_t http_port);

// Processes of the web engine started by this process.
int EngineProcesses();

// Pixels of the widget's area in its window's picture that are darker than a light background.
int DarkPixels(const std::filesystem::path& picture_file, const QWidget* widget);

}  // namespace web_tabs
