// The rules of web tab addresses and of the web engine's start, without a window.
#include <gtest/gtest.h>

#include "mainwindow/web_tabs/core/address_placeholders.h"
#include "mainwindow/web_tabs/core/engine_environment.h"
#include "mainwindow/web_tabs/core/plugin_places.h"
#include "mainwindow/web_tabs/core/user_gesture_gate.h"

namespace web_tabs {
namespace {

TEST(WebEnginePluginPlaces, TheBuildsPluginOnlyForAProgramInsideTheBuildFolder) {
  // The four values are the plugin's file name, a library folder taken relative to the parent of
  // the program's folder, the plugin's place in the build, and build_tree. For /usr/bin/vovuzozo
  // the first place is /usr joined with lib/vovuzozo and libengine.so.
  const PluginLayout layout{"libengine.so", "lib/vovuzozo", "/tmp/b/src/web/libengine.so", "/tmp/b"};
  struct Case {
    const char* executable;
    std::vector<std::filesystem::path> places;
  };
  const Case cases[] = {
      {"/usr/bin/vovuzozo", {"/usr/lib/vovuzozo/libengine.so", "/usr/bin/libengine.so"}},
      {"/tmp/b/src/app/vovuzozo",
       {"/tmp/b/src/lib/vovuzozo/libengine.so", "/tmp/b/src/app/libengine.so",
        "/tmp/b/src/web/libengine.so"}},
      // A folder whose name merely starts like the build folder's is not inside it.
      {"/tmp/bad/vovuzozo", {"/tmp/lib/vovuzozo/libengine.so", "/tmp/bad/libengine.so"}},
      {"/tmp/b/../evil/vovuzozo", {"/tmp/b/../lib/vovuzozo/libengine.so", "/tmp/b/../evil/libengine.so"}},
      {"", {}},
      {"relative/vovuzozo", {}},
  };
  // Each expected list is compared whole and in order: the library folder, then the program's own
  // folder, then the build's plugin only when the program lies inside build_tree. Paths are joined
  // as written, so /tmp/b/../evil keeps its .. in both places yet does not count as inside /tmp/b.
  for (const Case& c : cases) EXPECT_EQ(PluginPlaces(c.executable, layout), c.places) << c.executable;

  PluginLayout unknown_tree = layout;
  unknown_tree.build_tree.clear();
  // With build_tree empty, the program inside /tmp/b still gets the library folder and its own
  // folder, but not the build's plugin.
  EXPECT_EQ(PluginPlaces("/tmp/b/src/app/vovuzozo", unknown_tree).size(), 2u);
}

TEST(UserGestureGate, OneAddressPerClickAndOnlySoonAfterIt) {
  struct Step {
    const char* what;
    bool click;  // the user clicks at tick, else the page asks to open at tick
    uint32_t tick;
    bool opens;
  };
  // All steps run in order against the single gate below, so each result depends on the clicks and
  // opens before it.
  const Step steps[] = {
      {"a page that opens without a click", false, 100, false},
      {"again, in a loop", false, 150, false},
      {"the user clicks", true, 1000, false},
      {"the link opens", false, 1050, true},
      {"a second open after the same click", false, 1060, false},
      {"another click", true, 5000, false},
      {"too long after it", false, 5000 + kUserGestureGraceMs + 1, false},
      {"a click just before the tick counter wraps", true, 0xFFFFFF00u, false},
      {"opens after the wrap", false, 0x00000100u, true},
  };
  UserGestureGate gate;
  for (const Step& step : steps) {
    if (step.click) {
      gate.UserActed(step.tick);
    } else {
      // TakeGesture uses up the click: 1050 opens, but 1060, after the same click at 1000, does
      // not. In the last pair the 32-bit tick wraps, and 0x100 minus 0xFFFFFF00 in unsigned
      // arithmetic is 0x200, or 512 ticks, which the gate must count as soon after the click.
      EXPECT_EQ(gate.TakeGesture(step.tick), step.opens) << step.what;
    }
  }
}

TEST(AddressPlaceholders, EveryOccurrenceReplacedAndPasswordOnlyOverHttps) {
  // The four values feed KT_SESSIONID, KT_USERID, KT_USERNAME and KT_PASSWORD in that order, as
  // the expected addresses show; the space in the password comes out as %20.
  const PageIdentity demo{"S1d9", 5, "demo", "pa ss"};
  // The ampersands and equals sign in these values come out as %26 and %3D, so they stay inside
  // one parameter's value.
  const PageIdentity chinese{"S1", 77, "张&三", "x=1&y"};
  struct Case {
    const char* address;
    const PageIdentity& identity;
    const char* expected;
  };
  const Case cases[] = {
      {"http://w/p?a=KT_USERID&b=KT_USERID", demo, "http://w/p?a=5&b=5"},
      {"http://w/p?sid=KT_SESSIONID&u=KT_USERNAME", demo, "http://w/p?sid=S1d9&u=demo"},
      // A plain address never carries the password; an encrypted one does (scheme in any case).
      {"http://w/p?u=KT_USERNAME&p=KT_PASSWORD&q=KT_PASSWORD", demo, "http://w/p?u=demo&p=&q="},
      {"https://w/p?u=KT_USERNAME&p=KT_PASSWORD", demo, "https://w/p?u=demo&p=pa%20ss"},
      {"HTTPS://w/p?p=KT_PASSWORD", demo, "HTTPS://w/p?p=pa%20ss"},
      {"ftp://w/KT_PASSWORD", demo, "ftp://w/"},
      // User text cannot add parameters of its own.
      {"https://w/p?u=KT_USERNAME&p=KT_PASSWORD&id=KT_USERID", chinese,
       "https://w/p?u=%E5%BC%A0%26%E4%B8%89&p=x%3D1%26y&id=77"},
      {"http://w/plain", demo, "http://w/plain"},
      {"", demo, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplacePlaceholders(c.address, c.identity), c.expected) << c.address;
  }
}

TEST(AddressPlaceholders, AValueHoldingAPlaceholderIsNotReplacedAgain) {
  // The session id is replaced first; text it brings in stays as it came (encoded).
  const PageIdentity identity{"KT_USERID", 5, "KT_PASSWORD", "secret"};
  // Both inserted values spell a placeholder, and the expected text shows their underscores as
  // %5F; neither the user id 5 nor the password appears.
  EXPECT_EQ(ReplacePlaceholders("https://w/?s=KT_SESSIONID&u=KT_USERNAME", identity),
            "https://w/?s=KT%5FUSERID&u=KT%5FPASSWORD");
}

TEST(EngineEnvironment, SandboxOffOnlyForRoot) {
  struct Case {
    bool root;
    const char* flags;
    EngineEnvironment expected;
  };
  const Case cases[] = {
      {true, "", {true, ""}},
      {true, "--no-sandbox --disable-gpu", {true, "--no-sandbox --disable-gpu"}},
      {false, "", {false, ""}},
      {false, "--no-sandbox", {false, ""}},
      {false, "--disable-gpu --no-sandbox --lang=zh-CN", {false, "--disable-gpu --lang=zh-CN"}},
  };
  for (const Case& c : cases) {
    // The first member of the result follows root alone. For root the flags pass through
    // unchanged; otherwise every --no-sandbox is dropped and the remaining flags keep their order,
    // joined by single spaces.
    EXPECT_EQ(EngineEnvironmentFor(c.root, c.flags), c.expected) << c.root << " " << c.flags;
  }
}

}  // namespace
}  // namespace web_tabs
