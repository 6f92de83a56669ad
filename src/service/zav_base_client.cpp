/*
 * Joins the session client to the service operations, the login session and the re-publishing
 * table, and runs the re-publishing thread. Each incoming message first has the profile of a
 * successful login stored, then goes to the login session. Connection loss and halt clear the
 * remembered cities before the login session hears of them. The operations' calls are turned into
 * wire parameters and sent through the session client's Call.
 */
#include "service/zav_base_client.h"

#include "places/city_list.h"
#include "service/session_options.h"
#include "sotp/vocabulary.h"

namespace service {
namespace {

constexpr std::chrono::milliseconds kResendPassInterval{60000};

// An empty name gets empty text without asking the city list.
std::string AreaCodeOf(const std::string& city_name) {
  if (city_name.empty()) return {};
  return places::CCityList().GetAreaCode(city_name);
}

}  // namespace

bool ZavBaseClient::SessionChannel::Call(int32_t sign, const std::string& operation,
                                         const std::vector<OutParam>& params) {
  std::vector<sotp::zavParameter> wire;
  wire.reserve(params.size());
  for (const auto& p : params) {
    wire.push_back(p.is_int ? sotp::zavParameter::Int(p.name, p.int_value)
                            : sotp::zavParameter::Text(p.name, p.text));
  }
  // The qualified name calls the session client's own Call, the one that takes wire parameters.
  return client_.sotp::ZavSessionClient::Call(sign, operation, wire);
}

// The class's member order matters here. ops_ takes channel_ and login_ takes login_channel_, so
// each channel is declared, and therefore built, before its user.
ZavBaseClient::ZavBaseClient(sotp::SessionOptions options)
    : sotp::ZavSessionClient(std::move(options)),
      channel_(*this),
      ops_(channel_, AreaCodeOf, ClockOf()),
      login_channel_(*this),
      login_(login_channel_) {
  // The thread starts in the body, after every member it touches is built.
  resend_thread_ = std::thread([this] { ResendLoop(); });
}

ZavBaseClient::~ZavBaseClient() {
  // The flag is set before Interrupt so that a loop woken from its sleep sees it and leaves. The
  // thread is joined before Shutdown.
  resend_stop_ = true;
  ClockOf().Interrupt();
  if (resend_thread_.joinable()) resend_thread_.join();
  Shutdown();
}

void ZavBaseClient::ResendLoop() {
  while (!resend_stop_) {
    // RunPass gets the current tick and sends each task it yields as a re-publish call with that
    // task's fields.
    resend_.RunPass(ClockOf().TickMs(), [this](const ResendTask& task) {
      ops_.LogisticInfoReSend(task.type, task.destination_city, task.start_city, task.text, task.telephone);
    });
    ++resend_passes_;
    // A false return from SleepFor ends the loop without another pass.
    if (!ClockOf().SleepFor(kResendPassInterval, resend_stop_)) break;
  }
}

bool ZavBaseClient::LoginChannel::SendLogin(const Credentials& credentials) {
  return client_.ops_.AccRegister(credentials.account, credentials.password, credentials.machine);
}

bool ZavBaseClient::OnMessage(const sotp::CPPSotp2& message) {
  // The profile is stored before anyone hears of the login.
  if (IsSuccessfulLogin(message)) StoreProfile(message);
  return login_.Receive(message);
}

void ZavBaseClient::StoreProfile(const sotp::CPPSotp2& message) {
  AccountProfile profile;
  {
    std::lock_guard lock(profile_mutex_);
    ReadAccountProfile(ProfileLookupIn(message), profile_);
    profile = profile_;
  }
  // The profile is copied out under the lock, so the operations are updated without holding
  // profile_mutex_.
  ops_.SetProfileValues(profile.user_id, profile.number);
  ops_.SetPublishInterval(profile.send_interval);
}

void ZavBaseClient::OnConnectionLost() {
  // Only the watched city is forgotten. The chosen city stays, so that WatchAfterLogin can watch
  // it again after the re-login.
  ops_.ForgetWatchedCity();
  login_.ConnectionLost();
}

void ZavBaseClient::OnAllServersFailed() {
  login_.AllServersFailed();
}

void ZavBaseClient::OnHalted() {
  // The next login may be another account's: it starts from its own profile's city.
  ops_.ForgetChosenCity();
  ops_.ForgetWatchedCity();
  login_.Stopped();
}

AccountProfile ZavBaseClient::Profile() const {
  std::lock_guard lock(profile_mutex_);
  return profile_;
}

std::string ZavBaseClient::Account() const {
  std::lock_guard lock(profile_mutex_);
  return profile_.account;
}

int32_t ZavBaseClient::UserID() const {
  std::lock_guard lock(profile_mutex_);
  return profile_.user_id;
}

ZavBaseClient& TheClient() {
  // Destroyed at exit like any static, which stops and joins its threads.
  static ZavBaseClient client(SessionOptionsFromDeployment());
  // The static initializer sets the name once, on the first call only.
  static const bool named = (client.SetAppName(kApplicationName), true);
  (void)named;
  return client;
}

}  // namespace service
