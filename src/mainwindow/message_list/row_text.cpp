#include "mainwindow/message_list/row_text.h"

#include <cstdarg>
#include <cstdio>

#include "text/gbk_bytes.h"
#include "text/split.h"

namespace message_list {
namespace {

// printf into a std::string of the needed size.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (length > 0) {
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return out;
}

bool IsTelephoneCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

unsigned Rgb(uint32_t colour) {
  return colour & 0xFFFFFFu;
}

}  // namespace

std::string SixCharacterTelephoneRun(std::string_view phone) {
  // Only ASCII characters can belong to a run, so the UTF-8 bytes can be walked one by one: a
  // multi-byte character never contains an ASCII byte and ends a run like any other character.
  size_t i = 0;
  while (i < phone.size()) {
    if (!IsTelephoneCharacter(phone[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < phone.size() && IsTelephoneCharacter(phone[i])) ++i;
    if (i - start == 6) return std::string(phone.substr(start, 6));
  }
  return std::string();
}

std::string ComposeRowText(const feed::CMessageElementUI& row, const IMessageOwnerUI& owner) {
  std::string telephone = owner.TelephoneMode() == 1 ? SixCharacterTelephoneRun(row.Phone) : row.Phone;
  std::vector<std::string> keywords = owner.Keywords();
  unsigned keyword_colour = Rgb(owner.KeywordColor());
  // Each keyword goes through the notice text and then the telephone text before the next one.
  std::string message = row.Message;
  for (const std::string& keyword : keywords) {
    if (keyword.empty()) continue;  // would match everywhere
    std::string replacement = Format("{c #%06X}%s{/c}", keyword_colour, keyword.c_str());
    message = text::ReplaceAll(message, keyword, replacement);
    telephone = text::ReplaceAll(telephone, keyword, replacement);
  }
  if (telephone.empty()) telephone = std::string(kNoTelephoneText);

  std::string face = owner.FontFace();
  int size = owner.FontSize();
  std::string composed;
  if (owner.ShowPrefix() && owner.ShowTelephone()) {
    composed =
        Format("<f %s %d><c #%06X>%s(%04d)</c>  %s <c #%06X>Tel:%s</c> <c #%06X>  [%s]</c></f>", face.c_str(),
               size, Rgb(owner.PrefixColor()), row.FromCity.c_str(), row.CityID, message.c_str(),
               Rgb(owner.TelephoneColor()), telephone.c_str(), Rgb(owner.TailColor()), row.SendTime.c_str());
  } else if (owner.ShowPrefix()) {
    composed = Format("<f %s %d><c #%06X>%s(%04d)</c>  %s<c #%06X>  [%s]</c></f>", face.c_str(), size,
                      Rgb(owner.PrefixColor()), row.FromCity.c_str(), row.CityID, message.c_str(),
                      Rgb(owner.TailColor()), row.SendTime.c_str());
  } else if (owner.ShowTelephone()) {
    composed =
        Format("{f %s %d}%s {c #%06X}Tel:%s{/c}{c #%06X}  [%s]{/c}{/f}", face.c_str(), size, message.c_str(),
               Rgb(owner.TelephoneColor()), telephone.c_str(), Rgb(owner.TailColor()), row.SendTime.c_str());
  } else {
    composed = Format("{f %s %d}%s{c #%06X}  [%s]{/c}{/f}", face.c_str(), size, message.c_str(),
                      Rgb(owner.TailColor()), row.SendTime.c_str());
  }
  if (text::GbkByteLength(composed) > kRowTextLimit) composed = text::TruncateGbk(composed, kRowTextLimit);
  return composed;
}

std::string PlaceholderText(const IMessageOwnerUI& owner) {
  return Format("{f %s %d}%s{/f}", owner.FontFace().c_str(), owner.FontSize(), "Test");
}

}  // namespace message_list
