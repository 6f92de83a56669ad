#pragma once
// The popup adverts of the provider's answer, each shown as one popup notice.
#include <string_view>

#include "mainwindow/popups/popup_advert_document.h"

namespace ui {
class Window;
}

namespace popups {

class AdvertQuota;

// Shows one popup notice per advert of the document for the owner, later ones on top, as many as
// the quota allows and each within the owner's screen work area; returns how many were shown.
int ShowPopupAdverts(ui::Window* owner, std::string_view document, AdvertQuota& quota);
// The same under the process's own quota.
int ShowPopupAdverts(ui::Window* owner, std::string_view document);

}  // namespace popups
