#pragma once
// The publish procedure's decisions, apart from the window: the refusals of the local checks, the
// re-publish registration, the task it registers, the result popup and the spacing countdown.
#include <cstdint>
#include <optional>
#include <string>

#include "service/resend_schedule.h"
#include "sotp/vocabulary.h"

namespace publish {

inline constexpr char kPublishCaption[] = "发布";
inline constexpr char kEmptyTextRefusal[] = "您还没有填写信息内容！";
inline constexpr char kTelephoneRefusal[] = "信息内容中有疑似电话信息，请重新编辑";
// Asked when kMaxResendTasks re-publishing tasks are already registered.
std::string TooManyResendQuestion();
inline constexpr char kSameAsDepartureText[] = "与出发城市相同";
inline constexpr char kResultTitle[] = "{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}";
// The result popup closes by itself after this many seconds.
inline constexpr uint32_t kResultPopupSeconds = 5;

// True when the account's type says it composes only through the builder, menus and insert
// buttons: the character of the type second from the end is "1".
bool ComposesOnlyByButtons(const std::string& user_type);

// The checks of the text as typed (empty, too long, a telephone in it): the message box text of
// the first refusal, or nothing.
std::optional<std::string> LocalRefusal(const std::string& text);
// The refusal of a publication too soon after the last, with the publish interval in seconds.
std::string SpacingRefusal(int32_t interval_seconds);

enum class ResendStep {
  kNone,      // no interval chosen: publish only
  kRegister,  // register a task, then publish
  kAsk,       // the table is full: ask whether to publish without registering
};
ResendStep ResendStepFor(int32_t interval_minutes, int task_count);

// The destination as published: the departure city for "与出发城市相同".
std::string PublishedDestination(const std::string& chosen, const std::string& departure);

// What a registration puts into the task table; `tick` is the task key and its last send.
struct PublishedNotice {
  int32_t type = sotp::kNoticeFreight;
  std::string content, contact, departure, destination;
};
service::ResendTask MakeResendTask(const PublishedNotice& notice, uint32_t tick, int32_t interval_minutes,
                                   int32_t count);

// The marked-up text of the result popup for a result code.
std::string ResultText(int32_t code);

// The publish buttons' caption while the spacing lasts ("发布(12)"); kPublishCaption after.
std::string CountdownCaption(int32_t wait_seconds);

}  // namespace publish
