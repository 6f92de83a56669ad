#include "telephone_run.h"

#include <unordered_set>

namespace freightd {
namespace {

// Every written form of a digit that a telephone can be spelled with, in the publish window's order.
constexpr std::string_view kTelephoneLike =
    "0123456789０１２３４５６７８９〇一二三四五六七八九零壹贰叁肆伍陆柒捌玖拾ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ⑴⑵⑶⑷⑸⑹⑺⑻⑼"
    "⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇①②③④⑤⑥⑦⑧⑨⑩㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛";
constexpr int kLongestAllowedRun = 6;

// The byte length of the UTF-8 character at `at`: its lead byte and the continuation bytes after it.
size_t CharacterLength(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

const std::unordered_set<std::string_view>& TelephoneLikeCharacters() {
  static const std::unordered_set<std::string_view> characters = [] {
    std::unordered_set<std::string_view> set;
    for (size_t at = 0; at < kTelephoneLike.size();) {
      const size_t length = CharacterLength(kTelephoneLike, at);
      set.insert(kTelephoneLike.substr(at, length));
      at += length;
    }
    return set;
  }();
  return characters;
}

}  // namespace

bool HasTelephoneRun(std::string_view text, int gap) {
  const auto& telephone_like = TelephoneLikeCharacters();
  int run = 0;
  int others = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    if (telephone_like.count(text.substr(at, length)) != 0) {
      ++run;
      others = 0;
    } else if (++others > gap) {
      run = 0;
    }
    if (run > kLongestAllowedRun) return true;
    at += length;
  }
  return false;
}

}  // namespace freightd
