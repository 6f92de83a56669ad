#pragma once
// Finds and loads the web engine plugin, once, when the first web page asks for it: in the
// package's library folder beside the executable's (../lib/vovuzozo/), beside the executable, or
// where the build made it (for a program in the build folder only; see core/plugin_places.h). Loaded, it
// stays for the process's life (the engine cannot be unloaded).
#include <filesystem>
#include <vector>

namespace web_tabs {

class BrowserEngine;

// The engine, loaded now when not yet tried; nullptr when no plugin was found or none loaded
// (the reason is written to the error output once).
BrowserEngine* LoadedWebEngine();

// The places looked in, in order.
std::vector<std::filesystem::path> WebEnginePluginPlaces();

// Test seam: from now on the plugin is looked for at `plugin` only, and a failed attempt is
// forgotten; an engine already loaded stays. An empty path restores the places above.
void LookForWebEngineAt(const std::filesystem::path& plugin);

}  // namespace web_tabs
