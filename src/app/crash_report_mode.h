#pragma once
// The executable's reporter mode, started by the crash handler of a crashed client.
#include <filesystem>
#include <string>

#include "crash/reporter.h"

namespace app {

// Uploads the dump to the deployment's report host while the user is told: in a message box
// when a display exists, else on the error stream; a dump kept from an earlier crash is sent
// without a word. Returns the exit code.
int RunCrashReportMode(const crash::ReportRequest& request, int argc, char** argv);

// A dump an earlier crash could not send is sent now by a reporter process of its own, so that
// the client starts at once; nothing happens when there is none.
void SendKeptCrashReport(const std::filesystem::path& dump_file, const std::string& version);

}  // namespace app
