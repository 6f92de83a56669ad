/*
 * Filters link targets down to http and https addresses with a host. It hands them to a
 * replaceable opener, or to the desktop's browser when none is set.
 */
#include "mainwindow/popups/link_opener.h"

#include <optional>

#include "ui/desktop.h"

namespace popups {
namespace {

LinkOpener& CurrentOpener() {
  // This function-local static is built on first use and stays empty until SetLinkOpener stores
  // one.
  static LinkOpener opener;
  return opener;
}

}  // namespace

std::string WebAddressOf(const std::string& target) {
  const std::optional<ui::Address> address = ui::ReadAddress(target);
  // A target without a host, or with any other scheme, gives an empty string, and OpenLink then
  // opens nothing.
  if (!address || address->host.empty()) return std::string();
  if (address->scheme != "http" && address->scheme != "https") return std::string();
  return address->text;
}

bool OpenLink(const std::string& target) {
  const std::string address = WebAddressOf(target);
  if (address.empty()) return false;
  if (CurrentOpener()) {
    CurrentOpener()(address);
    return true;
  }
  return ui::OpenInBrowser(address);
}

LinkOpener SetLinkOpener(LinkOpener opener) {
  // Moving the current opener out returns it to the caller; an empty opener makes the check in
  // OpenLink fail, so the browser is used again.
  LinkOpener previous = std::move(CurrentOpener());
  CurrentOpener() = std::move(opener);
  return previous;
}

}  // namespace popups
