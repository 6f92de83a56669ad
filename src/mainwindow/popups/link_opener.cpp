#include "mainwindow/popups/link_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace popups {
namespace {

LinkOpener& CurrentOpener() {
  static LinkOpener opener;
  return opener;
}

}  // namespace

std::string WebAddressOf(const std::string& target) {
  const QString text = QString::fromStdString(target).trimmed();
  if (text.isEmpty()) return std::string();
  const QUrl url = QUrl::fromUserInput(text);
  if (!url.isValid() || url.host().isEmpty()) return std::string();
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https") return std::string();
  return url.toString(QUrl::FullyEncoded).toStdString();
}

bool OpenLink(const std::string& target) {
  const std::string address = WebAddressOf(target);
  if (address.empty()) return false;
  if (CurrentOpener()) {
    CurrentOpener()(address);
    return true;
  }
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

LinkOpener SetLinkOpener(LinkOpener opener) {
  LinkOpener previous = std::move(CurrentOpener());
  CurrentOpener() = std::move(opener);
  return previous;
}

}  // namespace popups
