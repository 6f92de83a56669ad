/*
 * Holds the publish procedure's decisions that need no window: the local refusal texts, the
 * spacing and too-many-tasks messages, the choice of re-publish step, the task record, the result
 * popup text and the countdown caption. LocalRefusal checks empty, then length, then telephone
 * lookalikes, and returns only the first refusal.
 */
#include "mainwindow/publish/core/publish_steps.h"

#include "mainwindow/publish/core/notice_text.h"
#include "mainwindow/publish/core/resend_choice.h"
#include "text/characters.h"
#include "text/telephone_lookalike.h"

namespace publish {

bool ComposesOnlyByButtons(const std::string& user_type) {
  // Example: "0010" has '1' second from the end, so it gives true. A type shorter than two
  // characters gives false.
  return user_type.size() >= 2 && user_type[user_type.size() - 2] == '1';
}

std::optional<std::string> LocalRefusal(const std::string& text) {
  if (text.empty()) return std::string(kEmptyTextRefusal);
  // The limit counts characters through text::CharacterCount, not bytes. A 150-character Chinese
  // notice passes although it takes 450 bytes of UTF-8.
  if (text::CharacterCount(text) > kMaxNoticeCharacters)
    return "每条信息最多不得超过" + std::to_string(kMaxNoticeCharacters) + "个字符！";
  if (text::HasTelephoneLookalike(text)) return std::string(kTelephoneRefusal);
  return std::nullopt;
}

std::string SpacingRefusal(int32_t interval_seconds) {
  return "为维护正常网络环境两次发布必须间隔" + std::to_string(interval_seconds) +
         "秒以上，请不要频繁发布信息！";
}

std::string TooManyResendQuestion() {
  return "不能完成重发操作，您最多能重发" + std::to_string(kMaxResendTasks) + "条信息，是否继续发布？";
}

ResendStep ResendStepFor(int32_t interval_minutes, int task_count) {
  // An interval of zero or less means "不自动重发", so nothing is registered whatever the task count.
  if (interval_minutes <= 0) return ResendStep::kNone;
  // With kMaxResendTasks at 3, two existing tasks give kRegister and three give kAsk.
  return task_count >= kMaxResendTasks ? ResendStep::kAsk : ResendStep::kRegister;
}

std::string PublishedDestination(const std::string& chosen, const std::string& departure) {
  return chosen == kSameAsDepartureText ? departure : chosen;
}

service::ResendTask MakeResendTask(const PublishedNotice& n, uint32_t tick, int32_t interval_minutes,
                                   int32_t count) {
  service::ResendTask task;
  task.text = n.content;
  task.telephone = n.contact;
  task.start_city = n.departure;
  task.destination_city = n.destination;
  task.type = n.type;
  // The tick serves both as the task key (cast to int32_t) and as the last send time.
  task.key = static_cast<int32_t>(tick);
  task.interval_minutes = interval_minutes;
  task.last_send = tick;
  task.remaining = count;
  return task;
}

std::string ResultText(int32_t code) {
  switch (code) {
    case sotp::kResultOk:
      return "{f 微软雅黑 20}    信息发布成功！{/f}";
    case sotp::kPublishTestUser:
      return "{f 微软雅黑 20}    测试用户不允许发布信息！{/f}";
    case sotp::kPublishDailyLimit:
      return "{f 微软雅黑 20}    您今天发布信息条数已达上限！{/f}";
    case sotp::kPublishTooFrequent:
      return "{f 微软雅黑 20}    您发布信息过于频繁！{/f}";
    // Any code other than success and the three named refusals, unknown ones included, is shown as
    // a network failure.
    default:
      return "{f 微软雅黑 20}    因网络错误，信息发布失败，请重新发布！{/f}";
  }
}

std::string CountdownCaption(int32_t wait_seconds) {
  // Example: 12 seconds gives "发布(12)".
  return std::string(kPublishCaption) + "(" + std::to_string(wait_seconds) + ")";
}

}  // namespace publish
