// Parsing of inline markup into operations (no drawing here).
#include <algorithm>
#include <cctype>
#include <sstream>

#include "ui/markup.h"

namespace ui {
namespace {

// Only lower-case ASCII letters form tags, so "{F 2}" stays text.
bool IsTagLetter(char c) {
  return c >= 'a' && c <= 'z';
}

char ClosingOf(char open) {
  return open == '{' ? '}' : '>';
}

// An unreadable number becomes `otherwise`, and every result is then clamped: "{x 99999}" gives
// 4096 and "{x -3}" gives 0.
int ClampedInt(std::string_view text, int low, int high, int otherwise) {
  return std::clamp(ParseInt(text).value_or(otherwise), low, high);
}

std::vector<std::string> Words(std::string_view args) {
  std::vector<std::string> words;
  std::istringstream in{std::string(args)};
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Consecutive text joins into one op, so an escape between two runs yields a single kText; for
// example, "a<{>b" becomes "a{b".
void AppendText(std::vector<MarkupOp>& ops, std::string_view text) {
  if (text.empty()) return;
  if (!ops.empty() && ops.back().kind == MarkupOp::Kind::kText) {
    ops.back().text.append(text);
    return;
  }
  MarkupOp op;
  op.kind = MarkupOp::Kind::kText;
  op.text = std::string(text);
  ops.push_back(std::move(op));
}

// There are three forms. No words keeps the current font by pushing a copy that "{/f}" can pop. A
// single integer selects an entry of the window's font table, as in "{f 2}". Anything else names a
// face, followed by an optional size as the second word and then flags.
MarkupOp FontOp(char letter, std::string_view args) {
  MarkupOp op;
  op.kind = MarkupOp::Kind::kPushFont;
  op.letter = letter;
  std::vector<std::string> words = Words(args);
  if (words.empty()) {
    op.font_kind = MarkupOp::FontKind::kKeep;
    return op;
  }
  if (words.size() == 1) {
    if (auto index = ParseInt(words[0])) {
      op.font_kind = MarkupOp::FontKind::kTableIndex;
      op.table_index = *index;
      return op;
    }
  }
  op.font_kind = MarkupOp::FontKind::kSelect;
  op.font.face = words[0];
  // args cannot be empty here, because Words found at least one word in it.
  if (args.front() == '"') {
    // A quoted face name may hold spaces: "{f \"WenQuanYi Micro Hei\" 28}".
    const size_t end = args.find('"', 1);
    // Without a closing quote, the rest of args becomes the face, and no size or flags follow.
    op.font.face =
        std::string(args.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    words = Words(end == std::string_view::npos ? std::string_view() : args.substr(end + 1));
    // The face is put back in front so that the size stays at index 1 for the loop below.
    words.insert(words.begin(), op.font.face);
  }
  // A face without a readable size gets 10 pixels, so "{f Arial bold}" is Arial, 10 pixels, bold.
  op.font.pixel_size = 10;
  for (size_t i = 1; i < words.size(); ++i) {
    // Only the word right after the face can be a size; later numbers are ignored, and flags must
    // match exactly in lower case.
    if (i == 1) {
      if (auto size = ParseInt(words[i])) {
        op.font.pixel_size = std::clamp(*size, kMarkupMinFontPixels, kMarkupMaxFontPixels);
        continue;
      }
    }
    if (words[i] == "bold") op.font.bold = true;
    if (words[i] == "underline") op.font.underline = true;
    if (words[i] == "italic") op.font.italic = true;
  }
  return op;
}

void OpenTag(std::vector<MarkupOp>& ops, char letter, std::string_view args) {
  MarkupOp op;
  op.letter = letter;
  switch (letter) {
    case 'f':
      ops.push_back(FontOp(letter, args));
      return;
    case 'u':
      op.kind = MarkupOp::Kind::kPushFont;
      op.font_kind = MarkupOp::FontKind::kUnderline;
      ops.push_back(op);
      return;
    case 'c': {
      op.kind = MarkupOp::Kind::kPushColor;
      auto color = ParseColor(args);
      // count doubles as a flag here. Layouter repeats the current colour when it is 0, so "{/c}"
      // still pops a matching entry.
      op.count = color ? 1 : 0;  // an unreadable colour keeps the current one
      op.color = color.value_or(0);
      ops.push_back(op);
      return;
    }
    case 'i': {
      std::vector<std::string> words = Words(args);
      if (words.empty()) {
        op.kind = MarkupOp::Kind::kPushFont;
        op.font_kind = MarkupOp::FontKind::kItalic;
        ops.push_back(op);
        return;
      }
      op.kind = MarkupOp::Kind::kImage;
      op.text = words[0];
      // With fewer than three words, count stays 0 and the whole image is drawn. "{i a.png 4 1}"
      // picks the second of four cells.
      if (words.size() >= 3) {
        op.count = ClampedInt(words[1], 0, kMarkupMaxImageCells, 0);
        // An index outside the strip (-1 stands for any below it) draws the whole image.
        op.index = ClampedInt(words[2], -1, kMarkupMaxImageCells, 0);
      }
      ops.push_back(op);
      // The image keeps the font, but "{/i}" may follow it: a neutral entry keeps the pairs even.
      MarkupOp keep;
      keep.kind = MarkupOp::Kind::kPushFont;
      keep.letter = 'i';
      keep.font_kind = MarkupOp::FontKind::kKeep;
      ops.push_back(keep);
      return;
    }
    case 'x':
      op.kind = MarkupOp::Kind::kAdvance;
      op.amount = ClampedInt(args, 0, kMarkupMaxAdvance, 0);
      ops.push_back(op);
      return;
    case 'a':
      op.kind = MarkupOp::Kind::kLinkBegin;
      // The target is the whole trimmed argument text, spaces included.
      op.text = std::string(args);
      ops.push_back(op);
      return;
    default:
      return;  // unknown letters draw nothing
  }
}

// "{/u}" and "{/i}" pop font entries by their own letter, so they pair with the entries OpenTag
// pushed. Unknown letters add nothing.
void CloseTag(std::vector<MarkupOp>& ops, char letter) {
  MarkupOp op;
  op.letter = letter;
  switch (letter) {
    case 'f':
    case 'u':
    case 'i':
      op.kind = MarkupOp::Kind::kPopFont;
      break;
    case 'c':
      op.kind = MarkupOp::Kind::kPopColor;
      break;
    case 'a':
      op.kind = MarkupOp::Kind::kLinkEnd;
      break;
    default:
      return;
  }
  ops.push_back(op);
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// What starts at i: a tag (its letter, whether it closes, where its arguments end), an escape, or
// a byte of text.
struct Piece {
  enum class Kind { kText, kEscape, kTag } kind = Kind::kText;
  size_t end = 0;  // one past the piece
  char letter = 0;
  bool closing = false;
  std::string_view args;
};

// A tag's letter must be followed by a space or by the closing bracket of the same kind, so "{fx}"
// and "{f>" are text. The arguments run to the first closing bracket, so they can never contain
// one. An opener with no closing bracket anywhere after it is one byte of text.
Piece PieceAt(std::string_view s, size_t i) {
  Piece piece;
  piece.end = i + 1;
  const char c = s[i];
  if (c != '{' && c != '<') return piece;
  const char close = ClosingOf(c);
  // Escapes: "<{>" "<}>" print a brace, "{<}" "{>}" an angle bracket.
  if (i + 2 < s.size() && s[i + 2] == close &&
      ((c == '<' && (s[i + 1] == '{' || s[i + 1] == '}')) ||
       (c == '{' && (s[i + 1] == '<' || s[i + 1] == '>')))) {
    piece.kind = Piece::Kind::kEscape;
    piece.end = i + 3;
    return piece;
  }
  const bool closing = i + 1 < s.size() && s[i + 1] == '/';
  const size_t letter_at = closing ? i + 2 : i + 1;
  if (letter_at + 1 < s.size() && IsTagLetter(s[letter_at]) &&
      (s[letter_at + 1] == ' ' || s[letter_at + 1] == close)) {
    const size_t end = s.find(close, letter_at + 1);
    if (end != std::string_view::npos) {
      piece.kind = Piece::Kind::kTag;
      piece.end = end + 1;
      piece.letter = s[letter_at];
      piece.closing = closing;
      piece.args = TrimSpaces(s.substr(letter_at + 1, end - letter_at - 1));
    }
  }
  return piece;
}

}  // namespace

// A position past the end returns the size, so a caller stepping piece by piece stops there.
size_t MarkupPieceEnd(std::string_view markup, size_t at) {
  if (at >= markup.size()) return markup.size();
  return PieceAt(markup, at).end;
}

// Text bytes are not copied one by one. text_start marks where the pending run began, and flush
// copies that run when a newline, tag, escape or the end arrives. '\r' is dropped and each '\n'
// becomes kNewLine, so "a\r\nb" gives text, new line, text.
std::vector<MarkupOp> ParseMarkup(std::string_view s) {
  std::vector<MarkupOp> ops;
  size_t text_start = 0;
  size_t i = 0;
  auto flush = [&](size_t end) {
    if (end > text_start) AppendText(ops, s.substr(text_start, end - text_start));
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n' || c == '\r') {
      flush(i);
      if (c == '\n') {
        MarkupOp op;
        op.kind = MarkupOp::Kind::kNewLine;
        ops.push_back(op);
      }
      text_start = ++i;
      continue;
    }
    const Piece piece = PieceAt(s, i);
    switch (piece.kind) {
      case Piece::Kind::kText:
        break;  // the byte stays in the text run
      case Piece::Kind::kEscape:
        flush(i);
        // The escape's middle byte is the character it prints.
        AppendText(ops, s.substr(i + 1, 1));
        text_start = piece.end;
        break;
      case Piece::Kind::kTag:
        flush(i);
        if (piece.closing) {
          CloseTag(ops, piece.letter);
        } else {
          OpenTag(ops, piece.letter, piece.args);
        }
        text_start = piece.end;
        break;
    }
    i = piece.end;
  }
  flush(s.size());
  return ops;
}

// Images, advances and link targets are dropped, but the text inside links stays.
std::string MarkupToPlainText(std::string_view markup) {
  std::string plain;
  for (const MarkupOp& op : ParseMarkup(markup)) {
    if (op.kind == MarkupOp::Kind::kText) plain += op.text;
    if (op.kind == MarkupOp::Kind::kNewLine) plain += '\n';
  }
  return plain;
}

// Returns a copy. When there is no image, the default op is returned, with kind kText and an empty
// file name.
MarkupOp FirstMarkupImage(std::string_view markup) {
  for (MarkupOp& op : ParseMarkup(markup)) {
    if (op.kind == MarkupOp::Kind::kImage) return op;
  }
  return MarkupOp{};
}

}  // namespace ui
