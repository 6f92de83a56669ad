#pragma once
// The executable's reporter mode, started by the crash handler of a crashed client.
#include "crash/reporter.h"

namespace app {

// Uploads the dump to the deployment's report host while the user is told: in a message box
// when a display exists, else on the error stream. Returns the exit code.
int RunCrashReportMode(const crash::ReportRequest& request, int argc, char** argv);

}  // namespace app
