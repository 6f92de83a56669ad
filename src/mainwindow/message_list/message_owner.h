#pragma once
// What a message list offers the rows it paints: the display settings, the keywords to highlight,
// the telephone options and the selection. The row text is composed from these (row_text.h).
#include <cstdint>
#include <string>
#include <vector>

namespace message_list {

// Display settings of a list. Colours are 24-bit, red in the high byte; a value with an alpha
// byte (0xFF000000 | rgb, as the display preferences hold them) is taken without it.
struct DisplaySettings {
  uint32_t message_colour = 0x000000;
  uint32_t keyword_colour = 0xFF0000;
  uint32_t telephone_colour = 0x800000;
  uint32_t prefix_colour = 0x008080;
  uint32_t tail_colour = 0x808080;
  uint32_t separator_colour = 0xC0C0C0;  // 0 draws no line under the rows
  std::string font_face = "宋体";
  int32_t font_size = 20;  // pixels
  // Drawn under the selected row; empty draws nothing.
  std::string selected_row_image = "file='tree_hot.bmp' corner='2,1,2,1'";
};

class IMessageOwnerUI {
 public:
  virtual ~IMessageOwnerUI() = default;
  virtual uint32_t MessageColor() const = 0;
  virtual uint32_t KeywordColor() const = 0;
  virtual uint32_t TelephoneColor() const = 0;
  virtual uint32_t PrefixColor() const = 0;
  virtual uint32_t TailColor() const = 0;
  virtual std::string FontFace() const = 0;
  virtual int32_t FontSize() const = 0;
  virtual std::string SelectedRowImage() const = 0;
  virtual uint32_t SeparatorColor() const = 0;
  // Selects the row in the slot (see CMessageListUI::SelectRow).
  virtual bool SelectRow(int32_t slot, bool take_focus) = 0;
  virtual bool ShowTelephone() const = 0;
  virtual bool ShowPrefix() const = 0;
  virtual std::vector<std::string> Keywords() const = 0;
  // 1: rows show only a six-character run of the telephone text.
  virtual int32_t TelephoneMode() const = 0;
};

}  // namespace message_list
