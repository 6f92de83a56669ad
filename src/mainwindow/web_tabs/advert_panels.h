#pragma once
// The web advert panels of the main window: the two panels above the feed, shown by the "广告"
// button, and the column beside the feed, shown while the left panel is hidden. A panel gets its
// browser the first time it is shown, so that the web engine starts only when the user asks for
// adverts; a panel whose address the deployment settings leave empty stays empty.
#include <functional>
#include <memory>
#include <string>

#include "ui/container.h"

namespace web_tabs {

struct AdvertPanel {
  const char* container;  // the control of the main window's layout
  const char* link;       // the name of its address among the deployment's links
};

inline constexpr AdvertPanel kAdvertPanels[] = {
    {"webadleft", "webadleft"},
    {"webadright", "webadright"},
    {"WebRightAd", "webadside"},
};

// Makes the browser of a panel for its address. The main window's default: CreateAdvertBrowser.
using AdvertBrowserFactory = std::function<std::unique_ptr<ui::Control>(const std::string& address)>;

// Puts a browser for `address` into the panel when the panel is shown (it and every container
// around it are visible), holds nothing yet and the
// address is not empty, and starts it; true when it did.
bool FillAdvertPanel(ui::Container& panel, const std::string& address,
                     const AdvertBrowserFactory& make_browser);

}  // namespace web_tabs
