/*
 * Turns layout XML into a WindowLayout. A Loader wraps a QXmlStreamReader and walks the document
 * once, top down: ReadWindow handles the root <Window>, ReadFont and the <Default> branch read its
 * settings, and ReadControl builds the control tree recursively. Every reading method consumes
 * everything up to and including its own element's end tag, so its caller continues at the next
 * sibling. Errors are thrown as "file:line: what" strings from anywhere in the recursion and are
 * caught only in Run, which turns them into LayoutResult::error; unknown attributes only collect
 * warnings. Element names are matched without regard to case, while Window and Font attribute
 * names are matched exactly.
 */
#include "ui/layout_loader.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "ui/container.h"
#include "ui/controls/button.h"
#include "ui/controls/combo.h"
#include "ui/controls/edit.h"
#include "ui/controls/label.h"
#include "ui/controls/list.h"
#include "ui/controls/range_controls.h"
#include "ui/controls/web_containers.h"

namespace ui {
namespace {

// Each byte goes through unsigned char, so bytes above 127 are valid arguments to std::tolower.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class Loader {
 public:
  // QByteArray copies the text, so `xml` need only live through the constructor. The factory is
  // held by reference and must outlive the Loader; LoadLayoutText keeps both within one call.
  Loader(std::string_view xml, std::string file_name, const ControlFactory& factory)
      : reader_(QByteArray(xml.data(), static_cast<qsizetype>(xml.size()))),
        file_(std::move(file_name)),
        factory_(factory) {}

  // Only the first start element is read. Nothing after </Window> is looked at, so trailing
  // elements are never reported. A document with no element at all leaves the root empty and
  // reports a missing control, unless the reader has reported an error first.
  LayoutResult Run() {
    LayoutResult result;
    try {
      while (!reader_.atEnd()) {
        reader_.readNext();
        if (reader_.isStartElement()) {
          if (Lower(Name()) != "window") Fail("the root element is <" + Name() + ">, expected <Window>");
          ReadWindow(result.layout);
          break;
        }
      }
      if (reader_.hasError()) FailXml();
      if (!result.layout.root) Fail("the window has no control");
      result.layout.warnings = std::move(warnings_);
    } catch (const std::string& error) {
      result.layout.root.reset();
      result.error = error;
    }
    return result;
  }

 private:
  std::string Name() const { return reader_.name().toString().toStdString(); }

  // This is the line the reader has reached, not necessarily the line where the offending element
  // began.
  std::string Where() const { return file_ + ":" + std::to_string(reader_.lineNumber()); }

  // Throws a plain std::string, which only Run catches. Because it never returns, callers can use
  // it in a switch case without a break.
  [[noreturn]] void Fail(const std::string& what) const { throw Where() + ": " + what; }

  [[noreturn]] void FailXml() const { throw Where() + ": " + reader_.errorString().toStdString(); }

  // Copies the current start element's attributes in document order, which is the order in which
  // they are applied.
  std::vector<std::pair<std::string, std::string>> Attributes() const {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const QXmlStreamAttribute& a : reader_.attributes()) {
      attributes.emplace_back(a.name().toString().toStdString(), a.value().toString().toStdString());
    }
    return attributes;
  }

  // Reads to the end of the current element, which must hold no elements.
  void ExpectEmpty() {
    while (!reader_.atEnd()) {
      reader_.readNext();
      // Text and comments inside the element are skipped. Any nested start tag fails, so the first
      // end element reached is this element's own.
      if (reader_.isEndElement()) return;
      if (reader_.isStartElement()) Fail("<" + Name() + "> is not allowed here");
    }
    // Reaching the end of the stream without that end tag means the input was cut short, and the
    // reader's error text says so.
    FailXml();
  }

  void ReadWindow(WindowLayout& layout) {
    for (const auto& [name, value] : Attributes()) {
      // The three sizes share one parser, and the conditional expression below picks which field
      // receives the value.
      if (name == "size" || name == "mininfo" || name == "maxinfo") {
        auto size = ParseSize(value);
        if (!size) Fail("bad value '" + value + "' for attribute '" + name + "' of Window");
        (name == "size" ? layout.size : name == "mininfo" ? layout.min_size : layout.max_size) = *size;
      } else if (name == "caption") {
        auto rect = ParseRect(value);
        if (!rect) Fail("bad value '" + value + "' for attribute 'caption' of Window");
        // Only the bottom edge of the caption rectangle is kept, and it is used as the height of
        // the draggable band.
        layout.caption_height = rect->bottom;
      } else if (name == "title") {
        layout.title = value;
      } else if (name == "sizebox" || name == "roundcorner" || name == "showdirty" || name == "bktrans" ||
                 name == "alpha" || name == "trans" || name == "defaultfontcolor" ||
                 name == "disabledfontcolor" || name == "linkfontcolor" || name == "linkhoverfontcolor" ||
                 name == "selectedcolor") {
        // Looks of the native frame; our windows draw their own.
      } else {
        // Unknown window attributes do not stop loading. Their warnings carry the line of the
        // <Window> tag.
        warnings_.push_back(Where() + ": unknown attribute '" + name + "' of Window");
      }
    }
    while (!reader_.atEnd()) {
      reader_.readNext();
      if (reader_.isEndElement()) return;
      if (!reader_.isStartElement()) continue;
      std::string element = Name();
      std::string lower = Lower(element);
      // Children are compared lower-cased, so <FONT> and <font> are the same. Any element other
      // than font, default or image is taken as the root control.
      if (lower == "font") {
        ReadFont(layout.fonts);
      } else if (lower == "default") {
        std::string name, value;
        for (const auto& [k, v] : Attributes()) {
          if (k == "name") name = v;
          if (k == "value") value = v;
        }
        if (name.empty()) Fail("<Default> without a name");
        // Entries keep document order. A repeated name adds a second entry instead of replacing
        // the first.
        layout.default_styles.emplace_back(name, value);
        ExpectEmpty();
      } else if (lower == "image") {
        // <Image> elements are accepted and skipped, but they must be empty.
        ExpectEmpty();
      } else {
        // This check runs before the second control is read, so the error points at that control's
        // start tag.
        if (layout.root) Fail("a window has one root control; <" + element + "> is a second one");
        layout.root = ReadControl();
      }
    }
    // The stream ended while still inside <Window>.
    FailXml();
  }

  void ReadFont(FontTable& fonts) {
    FontSpec font_spec;
    int id = -1;
    bool is_default = false;
    for (const auto& [name, value] : Attributes()) {
      if (name == "id") {
        auto v = ParseInt(value);
        if (!v) Fail("bad value '" + value + "' for attribute 'id' of Font");
        id = *v;
      } else if (name == "name") {
        font_spec.face = value;
      } else if (name == "size") {
        auto v = ParseInt(value);
        // The size must be a positive integer; zero or a negative value fails the whole load.
        if (!v || *v <= 0) Fail("bad value '" + value + "' for attribute 'size' of Font");
        font_spec.pixel_size = *v;
      } else if (name == "bold" || name == "underline" || name == "italic" || name == "default") {
        auto v = ParseBool(value);
        if (!v) Fail("bad value '" + value + "' for attribute '" + name + "' of Font");
        if (name == "bold") font_spec.bold = *v;
        if (name == "underline") font_spec.underline = *v;
        if (name == "italic") font_spec.italic = *v;
        if (name == "default") is_default = *v;
      } else if (name != "shared") {
        warnings_.push_back(Where() + ": unknown attribute '" + name + "' of Font");
      }
    }
    // A font without an id is numbered after the previous font, whether that font's id was given
    // or assigned. For example, ids 5, none, none give 5, 6, 7, and fonts with no ids at all run
    // from 0. A given id may repeat an earlier one, and FontTable::Add decides what happens then.
    if (id < 0) id = next_font_id_;
    next_font_id_ = id + 1;
    fonts.Add(id, font_spec, is_default);
    ExpectEmpty();
  }

  std::unique_ptr<Control> ReadControl() {
    std::string element = Name();
    // The window's factory receives the element name as written and takes precedence over the
    // built-in classes. An empty factory, or a nullptr answer from it, falls back to
    // CreateBuiltinControl.
    std::unique_ptr<Control> control = factory_ ? factory_(element) : nullptr;
    if (!control) control = CreateBuiltinControl(element);
    if (!control) Fail("unknown control class '" + element + "'");
    for (const auto& [name, value] : Attributes()) {
      // Each attribute is interpreted by the control itself. A bad value aborts the whole load,
      // while an unknown name only adds a warning; since Fail never returns, the bad-value case
      // cannot fall through.
      switch (control->ApplyAttribute(name, value)) {
        case AttributeStatus::kApplied:
          break;
        case AttributeStatus::kBadValue:
          Fail("bad value '" + value + "' for attribute '" + name + "' of " + element);
        case AttributeStatus::kUnknown:
          warnings_.push_back(Where() + ": unknown attribute '" + name + "' of " + element);
          break;
      }
    }
    while (!reader_.atEnd()) {
      reader_.readNext();
      if (reader_.isEndElement()) return control;
      if (!reader_.isStartElement()) continue;
      // The name is taken before recursing. A failure after the child returns reports the line of
      // the child's end tag.
      std::string child_name = Name();
      auto child = ReadControl();
      // The parent decides which children it accepts, and a refusal fails the whole load.
      if (!control->AddChild(std::move(child))) Fail(element + " cannot hold <" + child_name + ">");
    }
    FailXml();
  }

  QXmlStreamReader reader_;
  std::string file_;
  const ControlFactory& factory_;
  std::vector<std::string> warnings_;
  // This is the id given to the next font that has no id attribute; ReadFont advances it past
  // every font it reads.
  int next_font_id_ = 0;
};

}  // namespace

// Names are lower-cased first, so "HorizontalLayout" and "horizontallayout" both match. "option"
// and "checkbox" produce the same class, and "control" produces a plain Control.
std::unique_ptr<Control> CreateBuiltinControl(const std::string& class_name) {
  const std::string name = Lower(class_name);
  if (name == "button") return std::make_unique<Button>();
  if (name == "option" || name == "checkbox") return std::make_unique<Option>();
  if (name == "label") return std::make_unique<Label>();
  if (name == "text") return std::make_unique<Text>();
  if (name == "edit") return std::make_unique<Edit>();
  if (name == "richedit") return std::make_unique<RichEdit>();
  if (name == "combo") return std::make_unique<Combo>();
  if (name == "list") return std::make_unique<List>();
  if (name == "listlabelelement") return std::make_unique<ListLabelElement>();
  if (name == "listtextelement") return std::make_unique<ListTextElement>();
  if (name == "listcontainerelement") return std::make_unique<ListContainerElement>();
  if (name == "tablayout") return std::make_unique<TabLayout>();
  if (name == "horizontallayout") return std::make_unique<HorizontalLayout>();
  if (name == "verticallayout") return std::make_unique<VerticalLayout>();
  if (name == "tilelayout") return std::make_unique<TileLayout>();
  if (name == "container") return std::make_unique<Container>();
  if (name == "progress") return std::make_unique<Progress>();
  if (name == "slider") return std::make_unique<Slider>();
  if (name == "scrollbar") return std::make_unique<ScrollBar>();
  if (name == "activex") return std::make_unique<ActiveX>();
  if (name == "webbrowser") return std::make_unique<WebBrowser>();
  if (name == "control") return std::make_unique<Control>("Control");
  return nullptr;
}

LayoutResult LoadLayoutText(std::string_view xml, const std::string& file_name,
                            const ControlFactory& factory) {
  return Loader(xml, file_name, factory).Run();
}

// The whole file is read in binary mode, with no newline translation. A file that cannot be opened
// gives an error naming the full path, while messages from parsing carry only the file name.
LayoutResult LoadLayoutFile(const std::filesystem::path& file, const ControlFactory& factory) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LayoutResult result;
    result.error = file.string() + ": cannot be read";
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadLayoutText(text.str(), file.filename().string(), factory);
}

// Passing both ends to std::equal also compares the lengths, so a prefix never matches; each byte
// is compared after ASCII-safe tolower.
bool SameClassName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace ui
