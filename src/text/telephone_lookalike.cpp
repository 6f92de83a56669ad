/*
 * Flags text in which telephone-like characters run longer than kMaxTelephoneRun. The characters
 * come from a fixed table searched linearly.
 */
#include "text/telephone_lookalike.h"

#include <string_view>

#include "text/characters.h"

namespace text {
namespace {

// The table in its given order, as code points.
constexpr std::u32string_view kTelephoneCharacters =
    U"0123456789０１２３４５６７８９〇一二三四五六七八九零壹贰叁肆伍陆柒捌玖拾ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ"
    U"⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇①②③④⑤⑥⑦⑧⑨⑩㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛";
static_assert(kTelephoneCharacters.size() == 123);

}  // namespace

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

}  // namespace text
