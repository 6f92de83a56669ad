#pragma once
// Which window a command of the main window opens: a button ("click"), a menu item ("menu") or a
// double-clicked row of a message list ("itemdblclick", by the list's name). One table holds every
// such command with the title of the window it opens; no Qt, so the rule is tested on its own.
#include <optional>
#include <string>
#include <string_view>

namespace window_opener {

enum class WindowKind {
  kNoticeDetail,
  kUserInformation,
  kDisplaySettings,
  kPublish,
  kAdvancedSearch,
  kCustomSearchEditor,
  kCustomSearchManager,
  kHighlightKeywords,
  kFeaturedKeywords,
  kAbout,
  kWebTab,   // a tab of the main window showing a web page
  kBrowser,  // the desktop's web browser
};

struct WindowCommand {
  WindowKind window;
  std::string title;  // of the window, or the text of a web tab; empty for the browser
  std::string link;   // the deployment link shown (web tab, browser); empty for the others
  bool operator==(const WindowCommand&) const = default;
};

// The window that the notification of this sender opens; nothing for every other command.
std::optional<WindowCommand> WindowOfCommand(std::string_view notification, std::string_view sender);

}  // namespace window_opener
