#pragma once
// freightd's command line: the service's settings, or a request for the help or the version, or
// a usage error. Answers in the form common to Linux programs: help and version on standard
// output with status 0, a usage error on the error stream with status 2.
#include <string>

#include "freight_service.h"

namespace freightd {

inline constexpr int kUsageErrorStatus = 2;

enum class FreightdAction { kRun, kHelp, kVersion, kUsageError };

struct FreightdOptions {
  FreightdAction action = FreightdAction::kRun;
  ServiceConfig config;  // kRun only
  std::string text;      // the help, the version, or the error with a hint at --help
};

FreightdOptions ParseFreightdOptions(int argc, const char* const* argv);

// Prints the text where the action says and gives the exit status (actions other than kRun).
int FinishWithoutRunning(const FreightdOptions& options);

}  // namespace freightd
