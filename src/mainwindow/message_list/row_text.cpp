#include "mainwindow/message_list/row_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "text/gbk_bytes.h"
#include "text/markup_escape.h"
#include "ui/markup_escape.h"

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

// The text escaped for markup, each occurrence of a keyword in colour. Keywords are found in the
// text as typed and the tags go around escaped pieces, so a keyword never matches inside a tag
// or an escape, and an earlier keyword's tag never changes what a later one finds.
std::string Highlighted(std::string_view text, const std::vector<std::string>& keywords, unsigned colour) {
  std::vector<bool> coloured(text.size(), false);
  for (const std::string& keyword : keywords) {
    if (keyword.empty()) continue;  // would match everywhere
    for (size_t at = text.find(keyword); at != std::string_view::npos;
         at = text.find(keyword, at + keyword.size())) {
      std::fill(coloured.begin() + static_cast<std::ptrdiff_t>(at),
                coloured.begin() + static_cast<std::ptrdiff_t>(at + keyword.size()), true);
    }
  }
  const std::string open = Format("{c #%06X}", colour);
  std::string out;
  for (size_t start = 0; start < text.size();) {
    size_t end = start;
    while (end < text.size() && coloured[end] == coloured[start]) ++end;
    const std::string piece = text::EscapeMarkup(text.substr(start, end - start));
    out += coloured[start] ? open + piece + "{/c}" : piece;
    start = end;
  }
  return out;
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
  const std::string phone = owner.TelephoneMode() == 1 ? SixCharacterTelephoneRun(row.Phone) : row.Phone;
  const std::vector<std::string> keywords = owner.Keywords();
  const unsigned keyword_colour = Rgb(owner.KeywordColor());
  const std::string message = Highlighted(row.Message, keywords, keyword_colour);
  const std::string telephone =
      phone.empty() ? std::string(kNoTelephoneText) : Highlighted(phone, keywords, keyword_colour);
  const std::string from_city = text::EscapeMarkup(row.FromCity);
  const std::string send_time = text::EscapeMarkup(row.SendTime);

  const std::string face = text::FontFaceArgument(owner.FontFace());
  int size = owner.FontSize();
  std::string composed;
  if (owner.ShowPrefix() && owner.ShowTelephone()) {
    composed =
        Format("<f %s %d><c #%06X>%s(%04d)</c>  %s <c #%06X>Tel:%s</c> <c #%06X>  [%s]</c></f>", face.c_str(),
               size, Rgb(owner.PrefixColor()), from_city.c_str(), row.CityID, message.c_str(),
               Rgb(owner.TelephoneColor()), telephone.c_str(), Rgb(owner.TailColor()), send_time.c_str());
  } else if (owner.ShowPrefix()) {
    composed = Format("<f %s %d><c #%06X>%s(%04d)</c>  %s<c #%06X>  [%s]</c></f>", face.c_str(), size,
                      Rgb(owner.PrefixColor()), from_city.c_str(), row.CityID, message.c_str(),
                      Rgb(owner.TailColor()), send_time.c_str());
  } else if (owner.ShowTelephone()) {
    composed =
        Format("{f %s %d}%s {c #%06X}Tel:%s{/c}{c #%06X}  [%s]{/c}{/f}", face.c_str(), size, message.c_str(),
               Rgb(owner.TelephoneColor()), telephone.c_str(), Rgb(owner.TailColor()), send_time.c_str());
  } else {
    composed = Format("{f %s %d}%s{c #%06X}  [%s]{/c}{/f}", face.c_str(), size, message.c_str(),
                      Rgb(owner.TailColor()), send_time.c_str());
  }
  if (text::GbkByteLength(composed) > kRowTextLimit) {
    // Cut in whole characters, then before a tag or escape the cut would split.
    const size_t cut = text::TruncateGbk(composed, kRowTextLimit).size();
    composed = std::string(ui::WholeMarkupPrefix(composed, cut));
  }
  return composed;
}

std::string PlaceholderText(const IMessageOwnerUI& owner) {
  return Format("{f %s %d}%s{/f}", text::FontFaceArgument(owner.FontFace()).c_str(), owner.FontSize(),
                "Test");
}

}  // namespace message_list
