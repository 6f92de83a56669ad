#pragma once
// Where a window opened from another goes, free of any window system: centred on its owner, in
// screen coordinates, and kept inside the work area of the owner's screen. The toolkit applies it
// when a window or message box is shown for an owner; without an owner the work area stands in.
#include "ui/geometry.h"

namespace ui {

// The top-left corner of a window of `frame` size (frame included) centred on `owner_frame`
// (global, frame included), moved by as little as needed to lie inside `work_area`. A window
// larger than the work area keeps its top-left corner there, so its caption stays reachable. An
// empty owner frame (not shown, minimised) centres on the work area instead.
Point CentredOnOwner(const Rect& owner_frame, Size frame, const Rect& work_area);

}  // namespace ui
