#pragma once
// The marked-up text of one row, rebuilt at every paint (there is no cache of composed text).
// Qt-free so that the composition rules are tested without a display.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/feed/message_element.h"
#include "mainwindow/message_list/message_owner.h"

namespace message_list {

// A composed row is cut to this many GBK bytes.
inline constexpr size_t kRowTextLimit = 2047;

// Shown in place of a telephone text that is empty (or has no six-character run in mode 1).
inline constexpr std::string_view kNoTelephoneText = "请双击信息显示电话";

// The first maximal run of exactly six characters from 0-9 and "-" in the telephone text, or
// empty when there is none (runs of other lengths are skipped).
std::string SixCharacterTelephoneRun(std::string_view phone);

// The row's display text for the owner's settings (one of four formats by show prefix and show
// telephone), cut to kRowTextLimit GBK bytes before any tag or escape the limit would split. The
// notice's fields are escaped, so they read exactly as typed. Every occurrence of each keyword in
// the notice text and in the telephone text, as typed, is wrapped in "{c #RRGGBB}...{/c}"
// (keywords that overlap or touch share one tag); empty keywords are skipped.
std::string ComposeRowText(const feed::CMessageElementUI& row, const IMessageOwnerUI& owner);

// The text a placeholder row is measured with: one line of the list font.
std::string PlaceholderText(const IMessageOwnerUI& owner);

}  // namespace message_list
