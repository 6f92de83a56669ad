#pragma once
// Inline text markup of labels, texts, list rows and buttons with "showhtml":
//   {f face size [bold] [underline] [italic]} or {f N}   font (N: the window's font table)
//   {c #RRGGBB}                                          text colour
//   {u}  {i}                                             underline, italics
//   {i file [count index]}                               image (a cell of a strip of equal cells)
//   {x N}                                                advance the pen N pixels
//   {a [target]}                                         link around text or images
// Angle brackets work as braces ("<f 宋体 12>"). Closing tags are "{/f}" and so on. Tags of an
// unknown letter are skipped. "<{>" and "<}>" print a brace, "{<}" and "{>}" an angle bracket.
// Text from outside is written into markup only through text::EscapeMarkup (text/markup_escape.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.h"
#include "ui/geometry.h"

namespace ui {

// Every number of the markup is clamped to these before any arithmetic, so that no markup can
// overflow the layout or draw a glyph over a whole window.
inline constexpr int kMarkupMinFontPixels = 1;
inline constexpr int kMarkupMaxFontPixels = 200;
inline constexpr int kMarkupMaxAdvance = 4096;     // one "{x N}", pixels
inline constexpr int kMarkupMaxImageCells = 4096;  // the count of an image strip
inline constexpr int kMarkupMaxExtent = 1 << 20;   // pen position, line width and text height

struct MarkupOp {
  enum class Kind {
    kText,       // text
    kPushFont,   // font change (see font_kind), opened by letter
    kPopFont,    // closes the latest font change opened by letter
    kPushColor,  // color
    kPopColor,
    kImage,      // text = file, count, index
    kAdvance,    // amount
    kLinkBegin,  // text = target
    kLinkEnd,
    kNewLine,
  };
  enum class FontKind { kSelect, kTableIndex, kUnderline, kItalic, kKeep };

  Kind kind = Kind::kText;
  char letter = 0;
  std::string text;
  FontKind font_kind = FontKind::kKeep;
  FontSpec font;        // kSelect
  int table_index = 0;  // kTableIndex
  Color color = 0;
  int count = 0;
  int index = 0;
  int amount = 0;
};

// Splits marked-up text into operations. Never fails: what is not a tag is text. Sizes, advances
// and image cells come out clamped to the bounds above.
std::vector<MarkupOp> ParseMarkup(std::string_view markup);

// Where the piece of markup starting at `at` ends: after a whole tag, a whole escape, or one byte
// of text.
size_t MarkupPieceEnd(std::string_view markup, size_t at);

// The text without its tags (for places that cannot draw markup, such as native menus).
std::string MarkupToPlainText(std::string_view markup);

// The first image the markup draws, or an empty file name.
MarkupOp FirstMarkupImage(std::string_view markup);

// What measuring and drawing need besides the text.
struct MarkupStyle {
  FontSpec font;                     // the control's font
  const FontTable* fonts = nullptr;  // for "{f N}"
  Color color = 0xFF000000;          // default text colour
  bool word_wrap = true;
  bool center = false;   // centre each line horizontally
  bool vcenter = false;  // centre the text block vertically in the rectangle
};

// A clickable area of a drawn link.
struct LinkArea {
  int index = 0;  // order of the link in the text, from 0
  std::string target;
  Rect rect;
};

// Height of the text laid out in the width (measure only).
int MeasureMarkup(std::string_view markup, int width, const MarkupStyle& style);
// Width of the widest line when not wrapped.
int MeasureMarkupWidth(std::string_view markup, const MarkupStyle& style);

// Forgets shaped text and font metrics kept between paints (before fonts go).
void ClearMarkupCaches();

// The link under a point, or nullptr.
const LinkArea* LinkAt(const std::vector<LinkArea>& links, Point point);

}  // namespace ui
