#pragma once
// The controls of each feed in the main window's layout: its list, its counter label and its
// automatic scrolling button with the button's two texts.
#include "mainwindow/feed/feed_kind.h"

namespace main_frame {

struct FeedControls {
  const char* list;
  const char* counter_label;
  const char* scroll_button;
};

inline constexpr FeedControls kCityFeedControls{"Master", "txtcurcitycounter", "mainscrollbtn"};
inline constexpr FeedControls kSearchFeedControls{"Search", "txtsearchcounter", "searchscrollbtn"};

inline const FeedControls& ControlsOf(feed::FeedKind feed) {
  return feed == feed::FeedKind::kCity ? kCityFeedControls : kSearchFeedControls;
}

// The scrolling button's text while automatic scrolling is on, and while it is off.
inline constexpr char kScrollOn[] = "滚动";
inline constexpr char kScrollOff[] = "停止";

}  // namespace main_frame
