/*
 * Gives the program the desktop's pointer position, reads typed text as an address through Qt's
 * URL parsing, and opens addresses in the user's browser.
 */
#include "ui/desktop.h"

#include <QCursor>
#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace ui {

Point PointerPosition() {
  const QPoint p = QCursor::pos();
  return Point{p.x(), p.y()};
}

std::optional<Address> ReadAddress(std::string_view text) {
  const QString trimmed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QUrl url = QUrl::fromUserInput(trimmed);
  if (!url.isValid()) return std::nullopt;
  return Address{url.scheme().toLower().toStdString(), url.host().toStdString(),
                 url.toString(QUrl::FullyEncoded).toStdString()};
}

bool OpenInBrowser(const std::string& address) {
  // Strict mode takes the text as already encoded, which matches the text stored by ReadAddress.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

}  // namespace ui
