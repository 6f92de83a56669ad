#include "mainwindow/publish/core/notice_text.h"

#include <algorithm>
#include <array>

namespace publish {
namespace {

// One code point from the front of s (a malformed byte is taken as itself); advances s.
char32_t NextCodePoint(std::string_view& s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  int length = 1;
  char32_t cp = b0;
  if (b0 >= 0xF0 && b0 < 0xF8) {
    length = 4;
    cp = b0 & 0x07;
  } else if (b0 >= 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  }
  if (length > static_cast<int>(s.size())) length = 1;
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) {
      length = 1;
      cp = b0;
      break;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  s.remove_prefix(length);
  return cp;
}

// The table in its given order, as code points.
constexpr std::u32string_view kTelephoneCharacters =
    U"0123456789０１２３４５６７８９〇一二三四五六七八九零壹贰叁肆伍陆柒捌玖拾ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ"
    U"⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇①②③④⑤⑥⑦⑧⑨⑩㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛";
static_assert(kTelephoneCharacters.size() == 123);

}  // namespace

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  while (!utf8.empty()) {
    NextCodePoint(utf8);
    ++count;
  }
  return count;
}

bool IsTelephoneCharacter(char32_t code_point) {
  return kTelephoneCharacters.find(code_point) != std::u32string_view::npos;
}

bool HasTelephoneLookalike(std::string_view utf8, int tolerance) {
  int run = 0;
  int gap = 0;
  while (!utf8.empty()) {
    if (IsTelephoneCharacter(NextCodePoint(utf8))) {
      ++run;
      gap = 0;
    } else if (++gap > tolerance) {
      run = 0;
    }
    if (run > kMaxTelephoneRun) return true;
  }
  return false;
}

std::string PublishedContent(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c != ' ' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace publish
