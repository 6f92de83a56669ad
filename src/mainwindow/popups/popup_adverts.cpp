/*
 * Parses an advert document, asks a quota how many of its adverts may be shown, and opens one
 * popup notice for each allowed advert in document order, sized within the owner's screen work
 * area; the overload without a quota shares one quota across the process.
 */
#include "mainwindow/popups/popup_adverts.h"

#include "mainwindow/popups/popup_advert_limits.h"
#include "mainwindow/popups/popup_dialog.h"
#include "ui/window.h"

namespace popups {

int ShowPopupAdverts(ui::Window* owner, std::string_view document, AdvertQuota& quota) {
  std::optional<std::vector<PopupAdvert>> adverts = ParsePopupAdverts(document);
  // A document that cannot be parsed shows nothing and takes nothing from the quota.
  if (!adverts) return 0;
  const size_t allowed = quota.Take(adverts->size());
  const ui::Rect work_area = owner->ScreenWorkArea();
  int shown = 0;
  for (size_t i = 0; i < allowed; ++i) {
    const PopupAdvert& advert = (*adverts)[i];
    const AdvertSize size =
        ClampAdvertSize({advert.width, advert.height}, work_area.Width(), work_area.Height());
    if (ShowPopupNotice(owner, advert.title, advert.content, advert.auto_close, advert.delay, size.width,
                        size.height)) {
      ++shown;
    }
  }
  return shown;
}

int ShowPopupAdverts(ui::Window* owner, std::string_view document) {
  // Created on the first call with the default clock, then shared by every later call of this
  // overload.
  static AdvertQuota process_quota(platform::DefaultClock());
  return ShowPopupAdverts(owner, document, process_quota);
}

}  // namespace popups
