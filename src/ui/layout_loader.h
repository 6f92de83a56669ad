#pragma once
// XML layout file -> window attributes, font table, default styles and the control tree. The
// window's factory is asked first for every element; an unknown element, a bad attribute value
// or broken XML is an error naming the file and line.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/control.h"
#include "ui/fonts.h"

namespace ui {

using ControlFactory = std::function<std::unique_ptr<Control>(const std::string& class_name)>;

struct WindowLayout {
  Size size;
  Size min_size;
  Size max_size;
  int caption_height = 0;  // draggable band at the top; a window with one draws its own frame
  std::string title;
  FontTable fonts;
  std::vector<std::pair<std::string, std::string>> default_styles;
  std::unique_ptr<Control> root;
  std::vector<std::string> warnings;  // unknown attributes, "file:line: ..."
};

struct LayoutResult {
  WindowLayout layout;
  std::string error;  // "file:line: what"
  bool ok() const { return error.empty(); }
};

LayoutResult LoadLayoutText(std::string_view xml, const std::string& file_name,
                            const ControlFactory& factory);
LayoutResult LoadLayoutFile(const std::filesystem::path& file, const ControlFactory& factory);

// The toolkit's own control for a layout class name (compared without regard to case), or
// nullptr.
std::unique_ptr<Control> CreateBuiltinControl(const std::string& class_name);

// Layout class names are compared without regard to case (ASCII); factories of the system's own
// controls use this too.
bool SameClassName(std::string_view a, std::string_view b);

}  // namespace ui
