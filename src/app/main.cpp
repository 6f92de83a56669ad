// The client's entry point: wires the start-up to this process and its user.
#include <iostream>

#include "app/startup/command_line.h"
#include "app/startup/config_store_access.h"
#include "app/startup/startup.h"

namespace {

// Until the UI toolkit shows message boxes, messages go to the error stream and every question
// is answered "No", which never ends another client.
class ConsolePrompt : public startup::Prompt {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    std::cerr << caption << ": " << text << std::endl;
  }
  startup::Answer AskYesNo(const std::string& text, const std::string& caption) override {
    std::cerr << caption << ": " << text << " -> No" << std::endl;
    return startup::Answer::No;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ConsolePrompt prompt;
  startup::SystemProcesses processes;
  startup::StartupInputs inputs;
  inputs.command_line = startup::JoinArguments(argc, argv);
  inputs.folders = startup::SystemFolders();
  inputs.prompt = &prompt;
  inputs.processes = &processes;
  inputs.store = startup::ConfigStoreAccess();
  return startup::Run(inputs);
}
