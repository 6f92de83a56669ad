// The feed updates posted by the response handler, on the user-interface thread: a record placed
// or appended, a store reset to a count, the counter labels, the watched city and the alert sound.
// What each code means is feed::UpdateOfCode; the counters are the feed router's.
#include "mainwindow/city_tree/game_list_ui.h"
#include "mainwindow/feed/feed_router.h"
#include "mainwindow/main_frame/feed_controls.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "places/city_list.h"
#include "service/zav_base_client.h"

namespace main_frame {
namespace {

using RecordPtr = std::unique_ptr<feed::CMessageElementUI>;

RecordPtr TakeRecord(ui::Message& message) {
  RecordPtr* record = message.ValueAs<RecordPtr>();
  return record ? std::move(*record) : nullptr;
}

}  // namespace

void MainFrame::OnFeedUpdate(const feed::FeedUpdate& update, ui::Message& message) {
  const FeedControls& names = ControlsOf(update.feed);
  auto* list = Find<message_list::CMessageListUI>(names.list);
  switch (update.change) {
    case feed::FeedChange::kPlace:
      // A placed notice leaves the counter as it is.
      if (RecordPtr record = TakeRecord(message); record && list) list->Place(std::move(record));
      return;
    case feed::FeedChange::kAppend:
      if (RecordPtr record = TakeRecord(message); record && list) list->Append(std::move(record));
      feed_router_.CountAppended(update.feed);
      break;
    case feed::FeedChange::kReset:
      // A reset puts automatic scrolling back on.
      if (ui::Control* button = FindControl(names.scroll_button)) button->SetText(kScrollOn);
      if (list) list->Reset(static_cast<int32_t>(message.arg));
      feed_router_.ApplyCountReply(update.feed, static_cast<int32_t>(message.arg));
      break;
  }
  ShowCounter(update.feed);
  if (update == feed::FeedUpdate{feed::FeedKind::kCity, feed::FeedChange::kReset}) ShowWatchedCity();
  if (update == feed::FeedUpdate{feed::FeedKind::kSearch, feed::FeedChange::kAppend} &&
      search_sound_.load() == 1) {
    sound_.Play();
  }
}

void MainFrame::OnGoneNotices(feed::FeedKind feed, int64_t count) {
  if (auto* list = Find<message_list::CMessageListUI>(ControlsOf(feed).list)) list->AppendGone(count);
  feed_router_.CountAppended(feed, count);
  ShowCounter(feed);
}

void MainFrame::ShowCounter(feed::FeedKind feed) {
  if (ui::Control* label = FindControl(ControlsOf(feed).counter_label)) {
    label->SetText(feed_router_.Label(feed));
    label->SetFixedWidth(kLabelWidth);
  }
}

void MainFrame::ShowWatchedCity() {
  if (ui::Control* notify = FindControl("txtcurcitynotify")) {
    const std::string city = client_.Operations().WatchedCity();
    notify->SetText("{f 微软雅黑 13}" + city + "(" + places::CCityList().GetAreaCode(city) + "){/f}");
  }
  if (auto* tree = Find<city_tree::GameListUI>("gamelist"))
    tree->HighlightCity(client_.Operations().WatchedCity());
}

}  // namespace main_frame
