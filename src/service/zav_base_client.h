#pragma once
// ZavBaseClient: the process's service client. The session (connection, dispatch, keep-alive,
// server selection) comes from ZavSessionClient; this class adds the named service operations,
// the login session (login and re-login, result texts, session events), the account profile read
// from each successful login, and the re-publishing tasks with their thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/account_profile.h"
#include "service/login_session.h"
#include "service/resend_schedule.h"
#include "service/service_operations.h"
#include "sotp/session_client.h"

namespace service {

// The application name of this client's open requests.
inline constexpr const char* kApplicationName = "Rozozedar";

class ZavBaseClient : public sotp::ZavSessionClient {
 public:
  explicit ZavBaseClient(sotp::SessionOptions options);
  ~ZavBaseClient() override;

  // --- The login session --------------------------------------------------------------
  LoginSession& Session() { return login_; }
  // On while the profile of a successful login is held; off after a lost connection or Halt.
  bool LoggedIn() const { return login_.LoggedIn(); }

  // --- Service operations (true when the call went out) ---------------------------------
  bool CityChange(const std::string& city, int32_t type) { return ops_.CityChange(city, type); }
  bool WatchAfterLogin(const std::string& default_city) { return ops_.WatchAfterLogin(default_city); }
  bool GetHistoryMsg(int32_t page) { return ops_.GetHistoryMsg(page); }
  bool SearchPageMsg(int32_t page) { return ops_.SearchPageMsg(page); }
  bool SearchMsg(const std::string& cities, const std::string& key1, const std::string& key2, int32_t type) {
    return ops_.SearchMsg(cities, key1, key2, type);
  }
  bool LogisticInfoSend(int32_t type, const std::string& destination, const std::string& start,
                        const std::string& text, const std::string& telephone) {
    return ops_.LogisticInfoSend(type, destination, start, text, telephone);
  }
  bool LogisticInfoReSend(int32_t type, const std::string& destination, const std::string& start,
                          const std::string& text, const std::string& telephone) {
    return ops_.LogisticInfoReSend(type, destination, start, text, telephone);
  }
  bool GetUserInfo(int32_t user_id) { return ops_.GetUserInfo(user_id); }
  bool GetInfoPhone(int32_t message_id) { return ops_.GetInfoPhone(message_id); }
  bool DeleteMyMsg(int32_t global_id) { return ops_.DeleteMyMsg(global_id); }
  bool GetMyMsg() { return ops_.GetMyMsg(); }
  bool SuperSearch(const std::string& cities, const std::string& key, int32_t type) {
    return ops_.SuperSearch(cities, key, type);
  }
  bool ExtractMsg(int32_t global_id, const std::string& text) { return ops_.ExtractMsg(global_id, text); }

  bool CanPublishNow() const { return ops_.CanPublishNow(); }
  int32_t GetPublishInterval() const { return ops_.GetPublishInterval(); }
  int32_t GetPublishWait() const { return ops_.GetPublishWait(); }

  const ServiceOperations& Operations() const { return ops_; }

  // --- Account profile and per-login values ---------------------------------------------
  AccountProfile Profile() const;
  std::string Account() const;
  int32_t UserID() const;

  // --- Re-publishing ----------------------------------------------------------------------
  void AddResendTask(const ResendTask& task) { resend_.AddResendTask(task); }
  void RemoveResendTask(int32_t key) { resend_.RemoveResendTask(key); }
  void GetResendTasks(std::vector<ResendTask>& tasks) const { resend_.GetResendTasks(tasks); }
  void ClearResendTasks() { resend_.ClearResendTasks(); }
  int ResendTaskCount() const { return resend_.Count(); }
  // Re-publishing passes run so far (tests wait on it).
  int ResendPasses() const { return resend_passes_.load(); }

 protected:
  bool OnMessage(const sotp::CPPSotp2& message) override;
  void OnConnectionLost() override;
  void OnHalted() override;
  void OnAllServersFailed() override;

 private:
  // Puts the operations' calls on this session.
  class SessionChannel : public CallChannel {
   public:
    explicit SessionChannel(ZavBaseClient& client) : client_(client) {}
    bool Call(int32_t sign, const std::string& operation, const std::vector<OutParam>& params) override;

   private:
    ZavBaseClient& client_;
  };

  // What the login session does with this client.
  class LoginChannel : public LoginLink {
   public:
    explicit LoginChannel(ZavBaseClient& client) : client_(client) {}
    void Connect() override { client_.BeginConnecting(); }
    bool SendLogin(const Credentials& credentials) override;
    void Stop() override { client_.Halt(); }

   private:
    ZavBaseClient& client_;
  };

  void ResendLoop();
  void StoreProfile(const sotp::CPPSotp2& message);

  SessionChannel channel_;
  ServiceOperations ops_;
  LoginChannel login_channel_;
  LoginSession login_;
  mutable std::mutex profile_mutex_;
  AccountProfile profile_;
  ResendTable resend_;
  std::atomic<bool> resend_stop_{false};
  std::atomic<int> resend_passes_{0};
  std::thread resend_thread_;
};

// The process-wide client, made on first use from the deployment settings, with the
// application name set. Lives until the process ends; call Halt() before leaving main.
ZavBaseClient& TheClient();

}  // namespace service
