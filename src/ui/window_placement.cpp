#include "ui/window_placement.h"

#include <algorithm>

namespace ui {
namespace {

// One axis: centred on [owner_begin, owner_end), then inside [area_begin, area_end) with the start
// winning when the length does not fit.
int PlaceOnAxis(int owner_begin, int owner_end, int length, int area_begin, int area_end) {
  const int centred = owner_begin + (owner_end - owner_begin - length) / 2;
  return std::max(area_begin, std::min(centred, area_end - length));
}

}  // namespace

Point CentredOnOwner(const Rect& owner_frame, Size frame, const Rect& work_area) {
  const Rect& centre_on = owner_frame.Empty() ? work_area : owner_frame;
  if (work_area.Empty()) {
    return Point{centre_on.left + (centre_on.Width() - frame.width) / 2,
                 centre_on.top + (centre_on.Height() - frame.height) / 2};
  }
  return Point{PlaceOnAxis(centre_on.left, centre_on.right, frame.width, work_area.left, work_area.right),
               PlaceOnAxis(centre_on.top, centre_on.bottom, frame.height, work_area.top, work_area.bottom)};
}

}  // namespace ui
