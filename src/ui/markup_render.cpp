// Measuring and drawing of inline markup: operations are laid out into lines of fragments
// (text of one font, colour and link; or one image), wrapped at word boundaries or between
// CJK characters.
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

#include "ui/fonts_internal.h"
#include "ui/image_string_internal.h"
#include "ui/markup_internal.h"

namespace ui {
namespace {

// Adds two lengths of the layout, each within 0..kMarkupMaxExtent, keeping the sum there too.
int AddExtent(int a, int b) {
  // The sum is taken in 64 bits before clamping, so AddExtent(1 << 20, 5) stays at 1 << 20 and a
  // negative sum becomes 0.
  return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, 0, kMarkupMaxExtent));
}

// x is relative to the line's left edge, and ascent and descent are measured from the baseline.
// link is an index into the layouter's link targets, or -1 outside links.
struct Fragment {
  const QPixmap* pixmap = nullptr;  // set for an image
  QRect source;
  QString text;
  const QFont* font = nullptr;
  Color color = 0;
  int x = 0;
  int width = 0;
  int ascent = 0;
  int descent = 0;
  int link = -1;
};

struct Line {
  std::vector<Fragment> fragments;
  int width = 0;
  int ascent = 0;
  int descent = 0;
  int Height() const { return ascent + descent; }
};

// Metrics of a font with a table of character advances: rows are measured at every paint, and
// summing cached advances is far cheaper than shaping the text each time.
class FontInfo {
 public:
  explicit FontInfo(const QFont& font) : metrics_(font) {}
  const QFontMetrics& metrics() const { return metrics_; }
  // Advances are cached per UTF-16 unit and clamped like every other extent.
  int Advance(QChar c) {
    auto it = advances_.find(c.unicode());
    if (it != advances_.end()) return it->second;
    int advance = std::clamp(metrics_.horizontalAdvance(c), 0, kMarkupMaxExtent);
    advances_.emplace(c.unicode(), advance);
    return advance;
  }
  int Advance(const QString& s, qsizetype from, qsizetype to) {
    int width = 0;
    for (qsizetype i = from; i < to; ++i) {
      // A surrogate pair is measured as one string and is not cached. A high surrogate in the last
      // position of the range is measured alone.
      if (s[i].isHighSurrogate() && i + 1 < to) {
        width = AddExtent(width, std::clamp(metrics_.horizontalAdvance(s.mid(i, 2)), 0, kMarkupMaxExtent));
        ++i;
      } else {
        width = AddExtent(width, Advance(s[i]));
      }
    }
    return width;
  }

 private:
  QFontMetrics metrics_;
  std::unordered_map<char16_t, int> advances_;
};

// The cache is keyed by font address; ClearMarkupCaches empties it together with the shaped-text
// cache.
std::unordered_map<const QFont*, FontInfo>& InfoCache() {
  static std::unordered_map<const QFont*, FontInfo> cache;
  return cache;
}

FontInfo& InfoOf(const QFont& font) {
  // Fonts come from the QtFont cache, so their addresses are stable keys.
  auto& cache = InfoCache();
  auto it = cache.find(&font);
  if (it == cache.end()) it = cache.emplace(&font, FontInfo(font)).first;
  return it->second;
}

const QFontMetrics& MetricsOf(const QFont& font) {
  return InfoOf(font).metrics();
}

bool IsBreakableEverywhere(char16_t c) {
  // CJK scripts and full-width forms break between any two characters.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

class Layouter {
 public:
  // Both stacks start with a base entry built from the style, with letter 0, that pops never
  // remove. There is always a current line to append to.
  Layouter(const MarkupStyle& style, int max_width) : style_(style), max_width_(max_width) {
    fonts_.emplace_back(0, style.font);
    colors_.push_back(style.color);
    lines_.emplace_back();
  }

  void Run(const std::vector<MarkupOp>& ops) {
    for (const MarkupOp& op : ops) Apply(op);
    FinishLine();
  }

  std::vector<Line>& lines() { return lines_; }
  std::vector<std::string>& link_targets() { return link_targets_; }

 private:
  const QFont& Font() const { return QtFont(fonts_.back().second); }

  void Apply(const MarkupOp& op) {
    using K = MarkupOp::Kind;
    switch (op.kind) {
      case K::kText:
        AddText(QString::fromStdString(op.text));
        break;
      case K::kPushFont:
        PushFont(op);
        break;
      case K::kPopFont:
        // Removes the latest entry with the same letter, wherever it sits in the stack, and
        // ignores a close with no match. Entries pushed later keep their own spec: after "{f
        // A}{u}x{/f}y", y is still A underlined, because the "{u}" entry copied A.
        for (size_t i = fonts_.size(); i-- > 1;) {
          if (fonts_[i].first == op.letter) {
            fonts_.erase(fonts_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        }
        break;
      case K::kPushColor:
        // A count of 0 marks an unreadable colour. The current colour is repeated so that pushes
        // and pops stay paired.
        colors_.push_back(op.count ? op.color : colors_.back());
        break;
      case K::kPopColor:
        if (colors_.size() > 1) colors_.pop_back();
        break;
      case K::kImage:
        AddImage(op);
        break;
      case K::kAdvance:
        x_ = AddExtent(x_, std::clamp(op.amount, 0, kMarkupMaxAdvance));
        lines_.back().width = std::max(lines_.back().width, x_);
        break;
      case K::kLinkBegin:
        // Links are numbered in the order of their opening tags. A "{a}" that comes before the
        // previous "{/a}" starts the next index, and a single "{/a}" then ends it.
        link_ = static_cast<int>(link_targets_.size());
        link_targets_.push_back(op.text);
        break;
      case K::kLinkEnd:
        link_ = -1;
        break;
      case K::kNewLine:
        NewLine();
        break;
    }
  }

  void PushFont(const MarkupOp& op) {
    FontSpec font_spec = fonts_.back().second;
    switch (op.font_kind) {
      case MarkupOp::FontKind::kSelect:
        font_spec = op.font;
        // The size is clamped again because ops need not come from ParseMarkup.
        font_spec.pixel_size = std::clamp(font_spec.pixel_size, kMarkupMinFontPixels, kMarkupMaxFontPixels);
        break;
      case MarkupOp::FontKind::kTableIndex:
        if (style_.fonts) {
          // A missing table or a missing index keeps the current font.
          if (const FontSpec* table = style_.fonts->Find(op.table_index)) font_spec = *table;
        }
        break;
      case MarkupOp::FontKind::kUnderline:
        font_spec.underline = true;
        break;
      case MarkupOp::FontKind::kItalic:
        font_spec.italic = true;
        break;
      case MarkupOp::FontKind::kKeep:
        break;
    }
    fonts_.emplace_back(op.letter, font_spec);
  }

  // Text joins the last fragment only if the font (the same cached object), colour and link match
  // and the text starts exactly where that fragment ends. Any advance in between therefore starts
  // a new fragment.
  void Append(const QString& text, int width) {
    Line& line = lines_.back();
    const QFont* font = &Font();
    Color color = colors_.back();
    if (!line.fragments.empty()) {
      Fragment& last = line.fragments.back();
      if (!last.pixmap && last.font == font && last.color == color && last.link == link_ &&
          last.x + last.width == x_) {
        last.text += text;
        last.width = AddExtent(last.width, width);
        x_ = AddExtent(x_, width);
        line.width = std::max(line.width, x_);
        return;
      }
    }
    const QFontMetrics& fm = MetricsOf(*font);
    Fragment f;
    f.text = text;
    f.font = font;
    f.color = color;
    f.x = x_;
    f.width = width;
    f.ascent = fm.ascent();
    f.descent = fm.descent();
    f.link = link_;
    line.fragments.push_back(std::move(f));
    x_ = AddExtent(x_, width);
    line.width = std::max(line.width, x_);
  }

  void AddText(const QString& s) {
    FontInfo& info = InfoOf(Font());
    const qsizetype n = s.size();
    qsizetype pos = 0;
    // INT_MAX stands for unlimited width, and nothing wraps then.
    const bool wrap = style_.word_wrap && max_width_ != INT_MAX;
    while (pos < n) {
      int rest_width = info.Advance(s, pos, n);
      if (!wrap || AddExtent(x_, rest_width) <= max_width_) {
        Append(pos == 0 ? s : s.mid(pos), rest_width);
        return;
      }
      // Take whole words (or single CJK characters) while they fit; trailing spaces may hang.
      qsizetype fit_end = pos;
      int used = 0;
      qsizetype i = pos;
      while (i < n) {
        qsizetype seg_start = i;
        if (IsBreakableEverywhere(s[i].unicode())) {
          ++i;
        } else {
          while (i < n && s[i] != u' ' && !IsBreakableEverywhere(s[i].unicode())) ++i;
        }
        // A segment is one CJK character, or a run of other non-space characters, followed by its
        // spaces; only the visible part must fit. For example, with a width of 60 and "hello
        // world", where "hello" is 40, the space 5 and "world" 40: "hello" fits and used becomes
        // 45; 45 plus 40 exceeds 60, so "hello " is appended and "world" moves to the next line.
        int visible_width = info.Advance(s, seg_start, i);
        int seg_width = visible_width;
        while (i < n && s[i] == u' ') {
          seg_width = AddExtent(seg_width, info.Advance(s[i]));
          ++i;
        }
        if (AddExtent(AddExtent(x_, used), visible_width) > max_width_) break;
        used = AddExtent(used, seg_width);
        fit_end = i;
      }
      // If nothing fits and the pen is past the line start, the same text is retried on a fresh
      // line.
      if (fit_end == pos) {
        if (x_ > 0) {
          NewLine();
          continue;
        }
        // One word wider than the line: cut it between characters, at least one.
        int width = 0;
        while (fit_end < n) {
          int w = info.Advance(s[fit_end]);
          if (fit_end > pos && AddExtent(width, w) > max_width_) break;
          width = AddExtent(width, w);
          ++fit_end;
        }
        used = width;
      }
      Append(s.mid(pos, fit_end - pos), used);
      pos = fit_end;
      // No new line follows the last piece, so the ops after it continue on the same line.
      if (pos < n) NewLine();
    }
  }

  // An image that SkinImage cannot supply draws nothing. With a count of 4 on a 100-pixel-wide
  // strip, each cell is 25 pixels wide and index 1 starts at 25.
  void AddImage(const MarkupOp& op) {
    const QPixmap* pixmap = SkinImage(op.text);
    if (!pixmap) return;
    QRect source = pixmap->rect();
    if (op.count > 1 && op.count <= kMarkupMaxImageCells && op.index >= 0 && op.index < op.count) {
      int cell = pixmap->width() / op.count;
      source = QRect(cell * op.index, 0, cell, pixmap->height());
    }
    // The line breaks before the image only when the pen is past the line start, so an image wider
    // than the line sits alone on its line.
    if (style_.word_wrap && max_width_ != INT_MAX && x_ > 0 && AddExtent(x_, source.width()) > max_width_)
      NewLine();
    // The image is centred on the text of the current font.
    const QFontMetrics& fm = MetricsOf(Font());
    Fragment f;
    f.pixmap = pixmap;
    f.source = source;
    f.x = x_;
    f.width = source.width();
    // For an image 20 pixels high with a font ascent of 12 and descent of 4: ascent is 10 + 4 = 14
    // and descent is 6. The image's middle sits 4 pixels above the baseline, which is half of the
    // font's ascent minus descent.
    f.ascent = source.height() / 2 + (fm.ascent() - fm.descent()) / 2;
    f.descent = source.height() - f.ascent;
    f.link = link_;
    Line& line = lines_.back();
    line.fragments.push_back(f);
    x_ = AddExtent(x_, f.width);
    line.width = std::max(line.width, x_);
  }

  void FinishLine() {
    Line& line = lines_.back();
    // The current font is the one in effect when the line ends, which for an empty line may differ
    // from the font of the text around it.
    const QFontMetrics& fm = MetricsOf(Font());
    line.ascent = 0;
    line.descent = 0;
    // Line height is the largest ascent plus the largest descent of its fragments, so mixed fonts
    // and images share one baseline.
    for (const Fragment& f : line.fragments) {
      line.ascent = std::max(line.ascent, f.ascent);
      line.descent = std::max(line.descent, f.descent);
    }
    // A line without text is as tall as the current font.
    if (line.fragments.empty() || line.ascent < fm.ascent() / 2) {
      line.ascent = std::max(line.ascent, fm.ascent());
      line.descent = std::max(line.descent, fm.descent());
    }
  }

  void NewLine() {
    FinishLine();
    lines_.emplace_back();
    x_ = 0;
  }

  // Held by reference; a Layouter lives only inside one measure or draw call.
  const MarkupStyle& style_;
  int max_width_;
  // Each entry pairs a font spec with the tag letter that opened it, which PopFont matches.
  std::vector<std::pair<char, FontSpec>> fonts_;
  std::vector<Color> colors_;
  std::vector<Line> lines_;
  std::vector<std::string> link_targets_;
  int link_ = -1;
  int x_ = 0;
};

// Shaped text of recent fragments: a list repaints the same rows again and again (hover,
// selection, scrolling), and shaping is most of the cost of drawing a row.
struct ShapedKey {
  QString text;
  const QFont* font;
  bool operator==(const ShapedKey&) const = default;
};
struct ShapedKeyHash {
  // The font address is part of the key, so the same text in two fonts is shaped separately.
  size_t operator()(const ShapedKey& k) const { return qHash(k.text) ^ std::hash<const void*>()(k.font); }
};

std::unordered_map<ShapedKey, QStaticText, ShapedKeyHash>& ShapedCache() {
  static std::unordered_map<ShapedKey, QStaticText, ShapedKeyHash> cache;
  return cache;
}

// The cache is cleared wholesale at 4096 entries instead of evicting single entries. The returned
// reference stays valid until such a clear, so callers use it at once.
const QStaticText& ShapedText(const QString& text, const QFont& font) {
  using Key = ShapedKey;
  auto& cache = ShapedCache();
  constexpr size_t kLimit = 4096;
  Key key{text, &font};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kLimit) cache.clear();
  QStaticText shaped(text);
  shaped.setTextFormat(Qt::PlainText);
  shaped.setPerformanceHint(QStaticText::AggressiveCaching);
  shaped.prepare(QTransform(), font);
  return cache.emplace(std::move(key), std::move(shaped)).first->second;
}

// The top byte is dropped, so the default 0xFF000000 draws black and alpha in a markup colour has
// no effect.
QColor TextColor(Color c) {
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Before a layout, where no font of the cache is held: a font cache that outgrew its bound starts
// over, and with it everything keyed by its fonts.
void StartLayout() {
  // The markup caches hold font addresses, so they must start over whenever the font cache does.
  if (TrimFontCache()) ClearMarkupCaches();
}

}  // namespace

// Both caches are keyed by font addresses, which would otherwise refer to fonts that no longer
// exist.
void ClearMarkupCaches() {
  ShapedCache().clear();
  InfoCache().clear();
}

int MeasureMarkup(std::string_view markup, int width, const MarkupStyle& style) {
  if (markup.empty()) return 0;
  StartLayout();
  // Widths below 1 are treated as 1. Without wrapping the width is unlimited, and only "\n" breaks
  // lines.
  Layouter layouter(style, style.word_wrap ? std::max(1, width) : INT_MAX);
  layouter.Run(ParseMarkup(markup));
  int height = 0;
  for (const Line& line : layouter.lines()) height = AddExtent(height, line.Height());
  return height;
}

int MeasureMarkupWidth(std::string_view markup, const MarkupStyle& style) {
  if (markup.empty()) return 0;
  StartLayout();
  MarkupStyle single = style;
  single.word_wrap = false;
  Layouter layouter(single, INT_MAX);
  layouter.Run(ParseMarkup(markup));
  int width = 0;
  // The right edge of the widest line, including any trailing advance.
  for (const Line& line : layouter.lines()) width = std::max(width, line.width);
  return width;
}

void DrawMarkup(QPainter& painter, std::string_view markup, const Rect& rect, const MarkupStyle& style,
                std::vector<LinkArea>* links) {
  // Links are cleared first, so an early return leaves no stale areas.
  if (links) links->clear();
  if (markup.empty() || rect.Empty()) return;
  StartLayout();
  Layouter layouter(style, style.word_wrap ? rect.Width() : INT_MAX);
  layouter.Run(ParseMarkup(markup));
  const std::vector<Line>& lines = layouter.lines();
  int total = 0;
  for (const Line& line : lines) total = AddExtent(total, line.Height());
  int y = rect.top;
  // Vertical centring applies only when the block is shorter than the rectangle. A taller block
  // starts at the top and is clipped.
  if (style.vcenter && total < rect.Height()) y += (rect.Height() - total) / 2;

  painter.save();
  painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
  const QFont* current_font = nullptr;
  for (const Line& line : lines) {
    // Lines that start at or below the bottom edge are skipped; a partly visible line is clipped.
    if (y >= rect.bottom) break;
    int baseline = y + line.ascent;
    int left = rect.left;
    if (style.center && line.width < rect.Width()) left += (rect.Width() - line.width) / 2;
    for (const Fragment& f : line.fragments) {
      int x = left + f.x;
      if (f.pixmap) {
        painter.drawPixmap(QRect(x, baseline - f.ascent, f.width, f.source.height()), *f.pixmap, f.source);
      } else {
        if (f.font != current_font) {
          painter.setFont(*f.font);
          current_font = f.font;
        }
        painter.setPen(TextColor(f.color));
        // Static text is placed by its top-left corner.
        painter.drawStaticText(QPoint(x, baseline - MetricsOf(*f.font).ascent()),
                               ShapedText(f.text, *f.font));
      }
      if (links && f.link >= 0) {
        // Each link area spans the full line height. A link split across fragments or lines yields
        // several areas with the same index.
        links->push_back(LinkArea{f.link, layouter.link_targets()[static_cast<size_t>(f.link)],
                                  Rect{x, y, x + f.width, y + line.Height()}});
      }
    }
    y += line.Height();
  }
  painter.restore();
}

// The first area containing the point wins, in the order DrawMarkup added them.
const LinkArea* LinkAt(const std::vector<LinkArea>& links, Point point) {
  for (const LinkArea& link : links) {
    if (link.rect.Contains(point)) return &link;
  }
  return nullptr;
}

}  // namespace ui
