#pragma once
// A main window against a freightd on loopback: the service, a service client, the configuration
// store in the test's data folder, and the window's hooks recorded instead of ending the program.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "freight_service.h"
#include "mainwindow/main_frame/main_frame.h"
#include "mainwindow/message_list/message_list.h"
#include "service/zav_base_client.h"
#include "sotp/message.h"
#include "store/cppsqlite3.h"
#include "ui/testing/app.h"

namespace city_tree {
class GameListUI;
struct CityTreeNode;
}  // namespace city_tree

namespace mainframe_test {

// The node of the tree with this text (a province or a city); null when there is none.
city_tree::CityTreeNode* TreeNode(city_tree::GameListUI& tree, const std::string& text);

// Counts what the service client passes on to its windows.
class Watcher : public sotp::ZavClientHandler {
 public:
  void ResponseArrived(const sotp::CPPSotp2& message) override;
  std::vector<sotp::CPPSotp2> Calls(int32_t sign) const;

 private:
  mutable std::mutex mutex_;
  std::vector<sotp::CPPSotp2> messages_;
};

// A second client of the same service (a publisher).
struct OtherClient {
  explicit OtherClient(uint16_t port);
  ~OtherClient();
  int Login(const std::string& account, const std::string& password);
  Watcher watcher;
  std::unique_ptr<service::ZavBaseClient> client;
};

sotp::SessionOptions LoopbackOptions(uint16_t port);

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stops the service, or starts it again on the ports it had.
  void StopService() { server_->Stop(); }
  void StartServiceAgain();
  // Logs the client in; the login result.
  int Login(const std::string& account = "demo", const std::string& password = "demo");
  ui::testing::WindowDriver<main_frame::MainFrame> Open();
  // Logs in and opens the main window at 1280 x 800; returns once the city feed has painted its
  // newest notice at the top (a false driver when the window could not be made).
  ui::testing::WindowDriver<main_frame::MainFrame> OpenWithTheNewestNoticePainted();
  // Logs in and opens the main window; returns once its city feed has been announced (a false
  // driver when the window could not be made).
  ui::testing::WindowDriver<main_frame::MainFrame> OpenWithTheFeedAnnounced(
      const std::string& account = "demo", const std::string& password = "demo");
  message_list::CMessageListUI* List(const ui::testing::WindowDriver<main_frame::MainFrame>& w,
                                     const char* name) {
    return w.Find<message_list::CMessageListUI>(name);
  }
  // Waits until the messages posted to the window so far have been handled.
  void Drain(const ui::testing::WindowDriver<main_frame::MainFrame>& w);
  // Posts a request of the operator endpoint; its answer body or "failed".
  std::string AdminPost(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& params);
  // A parsed message as the service would push it (call id 0), or a call reply.
  static sotp::CPPSotp2 Pushed(int32_t sign, const std::vector<sotp::zavParameter>& params,
                               int32_t result = 0);
  static sotp::CPPSotp2 Reply(int32_t sign, int32_t result, const std::vector<sotp::zavParameter>& params);
  static sotp::CPPSotp2 Notice(int32_t sign, int32_t line, const std::string& text);

  CppSQLite3DB db_;  // the test's own store, handed to the main window
  ui::testing::App app_;
  freightd::ServiceConfig config_;
  std::unique_ptr<freightd::FreightService> server_;
  freightd::ListeningPorts ports_;
  Watcher watcher_;
  std::unique_ptr<service::ZavBaseClient> client_;
  uint32_t tick_ = 100000;
  std::atomic<int> ended_{0};
  std::vector<int> closed_;
  int login_windows_ = 0;
  std::vector<std::string> opened_urls_;
  // The advert panels get recording controls instead of the web engine's browsers.
  bool record_advert_browsers_ = true;
  std::vector<std::string> advert_addresses_;  // the advert panels' browsers made, in order
};

}  // namespace mainframe_test
