/*
 * Gives window tests a layout file on disk and a window that keeps a text trace of what it is
 * told. WriteSkinFile puts a layout into the current skin folder, and the two layout strings below
 * are written that way. RecordingWindow then loads a layout by name and, from its Window
 * overrides, appends to public fields that tests read directly or through Saw and Count.
 * Notifications, posted messages, keys and releases are each logged before any further handling,
 * so a hook in on_notify already finds its own event in the log.
 */
#pragma once
// A window over a test layout that records what it receives.
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/skin_folder.h"
#include "ui/window.h"

namespace ui::test {

inline void WriteSkinFile(const std::string& name, const std::string& text) {
  // The stream is a temporary, so the file is closed and flushed before the statement ends and a
  // following load reads the whole text.
  std::ofstream(CurrentSkinFolder() / name) << text;
}

class RecordingWindow : public Window {
 public:
  explicit RecordingWindow(std::string layout, bool swallow_escape = false)
      : layout_(std::move(layout)), swallow_escape_(swallow_escape) {}
  std::string ClassName() const override { return "RecordingWindow"; }
  std::string LayoutFile() const override { return layout_; }

  void Notify(const Notification& n) override {
    // A notification is logged as its type and sender name, with wparam and lparam added only when
    // either is nonzero: a click on okbtn gives click:okbtn, and with wparam 3 it gives
    // click:okbtn:3:0.
    std::string line = n.type + ":" + (n.sender ? n.sender->Name() : std::string());
    if (n.wparam || n.lparam) line += ":" + std::to_string(n.wparam) + ":" + std::to_string(n.lparam);
    events.push_back(line);
    if (on_notify) on_notify(n);
  }
  void HandleMessage(Message& m) override {
    handled_on = std::this_thread::get_id();
    // Messages are logged as id/code/arg, for example 2024/1000/5, and the handling thread is kept
    // so a test can compare it with its own.
    messages.push_back(std::to_string(m.id) + "/" + std::to_string(m.code) + "/" + std::to_string(m.arg));
    if (auto* text = m.ValueAs<std::string>()) payload_text = *text;
  }
  void FinalRelease() override { ++released; }
  bool KeyPressed(const KeyEvent& key) override {
    keys.push_back(key.key);
    // Escape is consumed only when asked for at construction; every other key, and Escape
    // otherwise, goes on to Window::KeyPressed.
    if (swallow_escape_ && key.key == KeyEvent::Key::kEscape) return true;
    return Window::KeyPressed(key);
  }

  bool Saw(const std::string& event) const {
    for (const auto& e : events) {
      if (e == event) return true;
    }
    return false;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::string payload_text;
  std::thread::id handled_on;
  int released = 0;
  std::vector<KeyEvent::Key> keys;
  std::function<void(const Notification&)> on_notify;

 private:
  std::string layout_;
  bool swallow_escape_;
};

inline const char* kControlsLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="420,420">
  <Font id="0" name="宋体" size="12" default="true"/>
  <VerticalLayout name="root" childpadding="4" inset="4,4,4,4">
    <HorizontalLayout name="buttons" height="30" childpadding="4">
      <Button name="okbtn" text="确定" width="80"/>
      <Button name="offbtn" text="停用" width="80" enabled="false"/>
      <Option name="chk" text="选项" width="70"/>
      <Option name="r1" text="甲" group="g" width="50"/>
      <Option name="r2" text="乙" group="g" width="50"/>
      <Control name="filler"/>
    </HorizontalLayout>
    <HorizontalLayout height="28" childpadding="4">
      <Edit name="edit1"/>
      <Edit name="edit2"/>
      <Combo name="cmb" width="100">
        <ListLabelElement text="一"/>
        <ListLabelElement text="二"/>
        <ListLabelElement text="三"/>
      </Combo>
    </HorizontalLayout>
    <Label name="lnk" height="30" showhtml="true" text="{a first}AAAA{/a}{x 20}{a second}BBBB{/a}"/>
    <List name="lst" height="120">
      <ListLabelElement name="row0" text="第一行"/>
      <ListLabelElement name="row1" text="第二行"/>
      <ListTextElement name="row2" text="{c #FF0000}第三行{/c}"/>
    </List>
    <Container name="panel" bkcolor="#FFEEEEEE"/>
    <TabLayout name="pages" height="40" selectedid="1">
      <Label name="page0" text="零"/>
      <Label name="page1" text="一"/>
    </TabLayout>
    <RichEdit name="notes" height="40" wantreturn="false"/>
    <Progress name="prog" height="10" max="200" value="150"/>
  </VerticalLayout>
</Window>)";

inline const char* kMenuLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Menu>
  <MenuElement name="m_a" text="第一项"/>
  <MenuElement text="-"/>
  <MenuElement name="m_sub" text="更多">
    <MenuElement name="m_b" text="子项"/>
  </MenuElement>
  <MenuElement name="m_c" text="第三项" tag="9"/>
</Menu>)";

}  // namespace ui::test
