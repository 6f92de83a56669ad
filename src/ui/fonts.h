#pragma once
// Fonts as the layouts and the markup name them: a face, a pixel size and styles. The system's
// face names ("宋体", "微软雅黑") are mapped to an installed CJK face when the toolkit starts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct FontSpec {
  std::string face;  // empty: the application's default face
  int pixel_size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// A window's font table: the <Font> elements of its layout, by id (the index of "{f N}").
class FontTable {
 public:
  void Add(int id, const FontSpec& font_spec, bool is_default);
  // The font with that id; nothing when the table has none.
  const FontSpec* Find(int id) const;
  // The font marked default, else the first, else a 12-pixel font of the default face.
  FontSpec Default() const;
  void SetDefault(const FontSpec& font_spec) {
    default_ = font_spec;
    has_default_ = true;
  }

 private:
  std::vector<std::pair<int, FontSpec>> fonts_;
  FontSpec default_;
  bool has_default_ = false;
};

// The advance of one line of plain text in the font, in pixels. Fractional: the line is shaped as
// a whole, which can come out wider than the sum of rounded glyph advances.
double TextWidth(const FontSpec& font_spec, std::string_view text);
// The height of a line of the font, in pixels.
double LineHeight(const FontSpec& font_spec);

// The font families installed on this machine that can show Simplified Chinese (the faces a user
// may choose for Chinese text), each under its Simplified Chinese name where the font gives one
// ("文泉驿微米黑", not "WenQuanYi Micro Hei"), sorted and without repeats.
std::vector<std::string> InstalledFontFamilies();

// Forgets cached fonts (the toolkit does it before the application goes).
void ClearFontCache();

// Fonts are built from what markup names, and markup also comes from outside (adverts, operator
// notices) with any face name and any size in range. The cache keys a font by the face it really
// uses, so unknown names share their substitute, and holds at most this many fonts: past it, it
// starts over at the next markup layout.
inline constexpr std::size_t kMaxCachedFonts = 256;
// The fonts cached now.
std::size_t CachedFontCount();

// Registers the substitutions of the system's face names by installed CJK faces. Idempotent.
void InstallFaceSubstitutions();

}  // namespace ui
