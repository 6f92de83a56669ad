/*
 * Runs a main window against a freightd service started on loopback for each test. SetUp starts
 * the service, points the deployment's web host at its HTTP port, makes a service client with a
 * Watcher registered, and opens the configuration store; TearDown undoes these steps. Login starts
 * a session and waits for the Watcher to record a new sign-1 call result, returning its code. Open
 * gives the window hooks that record what it asks for instead of acting on it. Pushed, Reply and
 * Notice build parsed messages from composed bytes, so tests can hand them to code without going
 * through the service.
 */
#include "main_frame_fixture.h"

#include <httplib.h>

#include <fstream>

#include "deployment/settings.h"
#include "mainwindow/city_tree/game_list_ui.h"
#include "messages/window_messages.h"
#include "store/config_store.h"
#include "support/isolation.h"
#include "support/loopback_service.h"
#include "support/loopback_session.h"
#include "ui/container.h"

namespace mainframe_test {

// The lock guards messages_ against Calls reading it on another thread while responses are
// appended.
void Watcher::ResponseArrived(const sotp::CPPSotp2& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
}

// Returns copies of only the call items with this sign, in arrival order; callers compare the size
// before and after an action to see that a new result arrived.
std::vector<sotp::CPPSotp2> Watcher::Calls(int32_t sign) const {
  std::lock_guard lock(mutex_);
  std::vector<sotp::CPPSotp2> found;
  for (const auto& m : messages_) {
    if (m.IsCallItem() && m.SignOf() == sign) found.push_back(m);
  }
  return found;
}

// Keeps the first match in ForEachDescendant's visiting order, so if a province and a city share a
// text, the one visited first is returned.
city_tree::CityTreeNode* TreeNode(city_tree::GameListUI& tree, const std::string& text) {
  city_tree::CityTreeNode* found = nullptr;
  tree.Root()->ForEachDescendant([&](city_tree::CityTreeNode& node) {
    if (!found && node.text == text) found = &node;
  });
  return found;
}

sotp::SessionOptions LoopbackOptions(uint16_t port) {
  return testsupport::LoopbackSessionOptions(port);
}

namespace {

int LoginOn(service::ZavBaseClient& client, Watcher& watcher, const std::string& account,
            const std::string& password, const std::string& machine) {
  // The count is taken before starting, so an earlier login result cannot satisfy the wait.
  const size_t before = watcher.Calls(1).size();
  client.Session().Start({account, password, machine});
  // -996 means no new sign-1 result arrived within the wait; otherwise the newest result's code is
  // returned.
  if (!ui::testing::WaitFor([&] { return watcher.Calls(1).size() > before; })) return -996;
  return watcher.Calls(1).back().ResultCode();
}

}  // namespace

// The publisher has its own Watcher, so its login waits count only its own responses.
OtherClient::OtherClient(uint16_t port)
    : client(std::make_unique<service::ZavBaseClient>(LoopbackOptions(port))) {
  client->SetAppName(service::kApplicationName);
  client->RegisterHandler(&watcher);
}

// client is declared after watcher, so it is destroyed first and the watcher outlives it.
OtherClient::~OtherClient() {
  client->Halt();
  client->UnregisterHandler(&watcher);
}

int OtherClient::Login(const std::string& account, const std::string& password) {
  return LoginOn(*client, watcher, account, password, "other-machine");
}

void MainFrameTest::SetUp() {
  config_ = testsupport::LoopbackServiceConfig();
  config_.seed = 3;
  server_ = std::make_unique<freightd::FreightService>(config_);
  ports_ = server_->Start();

  // The popup adverts come from the service's own web endpoint.
  deployment::Settings settings = deployment::Current();
  settings.web_host = "127.0.0.1";
  settings.web_port = ports_.http;
  deployment::Install(settings);

  client_ = std::make_unique<service::ZavBaseClient>(LoopbackOptions(ports_.tcp));
  client_->SetAppName(service::kApplicationName);
  client_->RegisterHandler(&watcher_);

  auto opened = store::OpenConfigStore(db_, app_.DataFolder(), [](auto&, auto&) {});
  // The fixture fails unless the store opens as Ready; the empty callback ignores whatever
  // OpenConfigStore reports through it.
  ASSERT_EQ(opened.status, store::OpenStatus::Ready);
}

void MainFrameTest::TearDown() {
  // The client is halted and released before the service stops.
  client_->Halt();
  client_->UnregisterHandler(&watcher_);
  client_.reset();
  server_->Stop();
  db_.close();
}

void MainFrameTest::StartServiceAgain() {
  // Reuses the previous ports, because the client's loopback options were fixed to ports_.tcp in
  // SetUp and must reach the new instance.
  config_.port = ports_.tcp;
  config_.echo_port = ports_.udp;
  config_.http_port = ports_.http;
  server_ = std::make_unique<freightd::FreightService>(config_);
  ports_ = server_->Start();
}

int MainFrameTest::Login(const std::string& account, const std::string& password) {
  return LoginOn(*client_, watcher_, account, password, "test-machine");
}

ui::testing::WindowDriver<main_frame::MainFrame> MainFrameTest::OpenWithTheNewestNoticePainted() {
  EXPECT_EQ(Login(), 0);
  auto w = Open();
  if (!w) return w;
  w->Resize(1280, 800);
  message_list::CMessageListUI* master = List(w, "Master");
  // Waits until the newest notice, slot n-1 (slot 4 when 5 are announced), has a message and is
  // the first painted row.
  EXPECT_TRUE(app_.WaitFor([&] {
    const int32_t n = master->Announced();
    return n > 0 && master->RowAt(n - 1) && !master->RowAt(n - 1)->Message.empty() &&
           !master->PaintedRows().empty() && master->PaintedRows().front().slot == n - 1;
  }));
  return w;
}

ui::testing::WindowDriver<main_frame::MainFrame> MainFrameTest::OpenWithTheFeedAnnounced(
    const std::string& account, const std::string& password) {
  EXPECT_EQ(Login(account, password), 0);
  auto w = Open();
  if (!w) return w;
  message_list::CMessageListUI* master = List(w, "Master");
  EXPECT_NE(master, nullptr);
  // The wait runs only when the list was found, so a missing list fails the expectation without
  // being dereferenced.
  if (master) EXPECT_TRUE(app_.WaitFor([&] { return master->Announced() > 0; }));
  return w;
}

ui::testing::WindowDriver<main_frame::MainFrame> MainFrameTest::Open() {
  main_frame::MainFrameHooks hooks;
  hooks.end_process = [this] { ++ended_; };
  hooks.closed = [this](int result) { closed_.push_back(result); };
  // Counts the request and reports 0 as the login window's result without showing one.
  hooks.run_login_window = [this](ui::Window&) {
    ++login_windows_;
    return 0;
  };
  hooks.open_url = [this](const std::string& url) { opened_urls_.push_back(url); };
  // Time comes from tick_, so tests move the window's clock by changing that field.
  hooks.ticks = [this] { return tick_; };
  // When record_advert_browsers_ is false, make_advert_browser stays unset.
  if (record_advert_browsers_) {
    hooks.make_advert_browser = [this](const std::string& address) {
      advert_addresses_.push_back(address);
      return std::make_unique<ui::Container>();
    };
  }
  return app_.Open<main_frame::MainFrame>(*client_, db_, hooks);
}

void MainFrameTest::Drain(const ui::testing::WindowDriver<main_frame::MainFrame>& w) {
  // The dispatch thread's posts wait in the window's own queue; then posts are handled in order:
  // the summary line changes once everything before it was handled.
  ASSERT_TRUE(app_.WaitFor([&] { return w->WaitingPosts() == 0; }));
  ui::Control* line = w.Find("txtsearchnotify");
  ASSERT_NE(line, nullptr);
  // The "-" placeholder makes the summary's replacement detectable; the posted message is handled
  // after every post already queued.
  line->SetText("-");
  ASSERT_TRUE(w->Handle().Post(messages::kWindowMessage, messages::kShowSearchSummary));
  ASSERT_TRUE(app_.WaitFor([&] { return line->Text() != "-"; }));
}

std::string MainFrameTest::AdminPost(const std::string& path,
                                     const std::vector<std::pair<std::string, std::string>>& params) {
  // The token is the first line of admin.token in the service's data folder; a failed request or
  // any status other than 200 yields "failed".
  std::ifstream token_file(config_.data_dir / "admin.token");
  std::string token;
  std::getline(token_file, token);
  httplib::Params form;
  for (const auto& [k, v] : params) form.emplace(k, v);
  httplib::Client admin("127.0.0.1", ports_.admin);
  auto result = admin.Post(path.c_str(), {{"X-Admin-Token", token}}, form);
  return result && result->status == 200 ? result->body : std::string("failed");
}

sotp::CPPSotp2 MainFrameTest::Pushed(int32_t sign, const std::vector<sotp::zavParameter>& params,
                                     int32_t result) {
  sotp::zavParameterMap map;
  for (const auto& p : params) map.Insert(p);
  sotp::CPPSotp2 message;
  EXPECT_TRUE(message.Parse(sotp::ComposePush(sign, map, result)));
  return message;
}

sotp::CPPSotp2 MainFrameTest::Reply(int32_t sign, int32_t result,
                                    const std::vector<sotp::zavParameter>& params) {
  sotp::zavParameterMap map;
  for (const auto& p : params) map.Insert(p);
  sotp::CPPSotp2 message;
  EXPECT_TRUE(message.Parse(sotp::ComposeCallResponse(result, 9, sign, map)));
  return message;
}

sotp::CPPSotp2 MainFrameTest::Notice(int32_t sign, int32_t line, const std::string& text) {
  using sotp::zavParameter;
  return Pushed(
      sign, {zavParameter::Int("ID", 1000 + line), zavParameter::Int("LineNum", line),
             zavParameter::Int("TypeID", 1), zavParameter::Int("UserID", 5), zavParameter::Int("CityID", 10),
             zavParameter::Text("FromCity", "北京"), zavParameter::Text("ToCity", "上海"),
             zavParameter::Text("Message", text), zavParameter::Text("Phone", "13800001111"),
             zavParameter::Text("SendTime", "2026-12-12 08:31:05")});
}

}  // namespace mainframe_test
