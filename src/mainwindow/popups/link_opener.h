#pragma once
// Opening a link of a notice or text advert in the user's web browser. Only web addresses
// (http, https; "www.…" counts as http) are handed to the desktop: a link from an advert is
// outside text and must not start local programs or open local files.
#include <functional>
#include <string>

namespace popups {

// The web address the target stands for, or empty when it is not one.
std::string WebAddressOf(const std::string& target);

// Opens the target when it is a web address; false otherwise (nothing is opened).
bool OpenLink(const std::string& target);

// Replaces what opens an accepted address (tests record instead of starting a browser); returns
// the previous one. Empty restores the desktop's browser.
using LinkOpener = std::function<void(const std::string& address)>;
LinkOpener SetLinkOpener(LinkOpener opener);

}  // namespace popups
