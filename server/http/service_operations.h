#pragma once
// What the web endpoints ask of the service. The service runs each call on its event loop, so the
// endpoints may call from their own threads and never touch the sessions or the store directly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sotp/parameter.h"
#include "storage/storage.h"

namespace freightd {

// A notice the operator publishes: the publisher's account (empty: the service's default
// publisher), the fields given, and what is left out taken from the destination and the account.
struct OperatorNotice {
  std::string account;
  int32_t type = 0;
  std::string to_city;
  std::optional<std::string> from_city;  // none: the destination
  std::string text;
  std::optional<std::string> phone;  // none: the publisher's mobile
};

class ServiceOperations {
 public:
  virtual ~ServiceOperations() = default;

  // Keeps the reports of one upload, each marked with this node. Throws when the store fails.
  virtual void StoreReports(std::vector<SpooledReport> reports) = 0;
  virtual std::string ReportsText() = 0;
  // The report of that name, or nothing when no report has it.
  virtual std::optional<CrashReport> ReportNamed(const std::string& name) = 0;
  virtual bool DeleteReportNamed(const std::string& name) = 0;

  virtual std::string SessionsText() = 0;
  // The new notice's id; 0 when the account or the city is unknown or the text empty.
  virtual int64_t Publish(const OperatorNotice& notice) = 0;
  // Sends the push to the sessions of the account, logging them out when asked, or to every
  // logged-in session when the account is empty; returns how many of this node's sessions got it.
  virtual int Push(const std::string& account, int32_t sign, const sotp::zavParameterMap& params,
                   bool logout) = 0;
};

}  // namespace freightd
