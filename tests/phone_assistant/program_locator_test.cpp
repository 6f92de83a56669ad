#include "phone_assistant/program_locator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "phone_assistant/assistant_interface.h"
#include "support/isolation.h"
#include "support/wait.h"

namespace phone_assistant {
namespace {

namespace fs = std::filesystem;

void MakeProgram(const fs::path& file, fs::perms perms = fs::perms::owner_all) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, perms);
}

void WriteSettings(const fs::path& settings, const fs::path& folder) {
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "[DOVadar]\nPath=" << folder.string() << "\n";
}

TEST(ProgramLocatorTest, TheDataFolderComesFirstThenTheInstalledFolder) {
  const fs::path data = testsupport::MakeTempDir("data");
  const fs::path installed = testsupport::MakeTempDir("installed");
  const fs::path settings = AssistantSettingsFile();
  EXPECT_EQ(settings.parent_path().filename(), "DOVadar");

  EXPECT_FALSE(LocateAssistant(data, settings));  // nowhere

  WriteSettings(settings, installed);
  EXPECT_FALSE(LocateAssistant(data, settings));  // the named folder has no program
  MakeProgram(installed / kProgramFileName);
  auto located = LocateAssistant(data, settings);
  ASSERT_TRUE(located);
  EXPECT_EQ(located->program, installed / kProgramFileName);
  EXPECT_EQ(located->working_folder, installed);

  MakeProgram(data / kProgramFileName);
  located = LocateAssistant(data, settings);
  ASSERT_TRUE(located);
  EXPECT_EQ(located->program, data / kProgramFileName);
  EXPECT_EQ(located->working_folder, installed);  // the program still starts in its installed folder
}

TEST(ProgramLocatorTest, AFileThatCannotRunIsNotTheProgram) {
  const fs::path data = testsupport::MakeTempDir("data");
  MakeProgram(data / kProgramFileName, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(LocateAssistant(data, AssistantSettingsFile()));
  fs::create_directories(data / "dir");
  WriteSettings(AssistantSettingsFile(), data / "dir");
  fs::create_directories(data / "dir" / kProgramFileName);  // a folder of that name
  EXPECT_FALSE(LocateAssistant(data, AssistantSettingsFile()));
}

TEST(ProgramLocatorTest, AStartedProgramRunsInItsWorkingFolder) {
  const fs::path folder = testsupport::MakeTempDir("installed");
  const fs::path program = folder / kProgramFileName;
  fs::create_directories(folder);
  std::ofstream(program) << "#!/bin/sh\npwd > started_in\n";
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_FALSE(StartAssistant({program, folder}));
  ASSERT_TRUE(testsupport::WaitFor([&] {
    std::error_code missing;
    return fs::file_size(folder / "started_in", missing) > 0 && !missing;
  }));
  std::string line;
  std::getline(std::ifstream(folder / "started_in"), line);
  EXPECT_EQ(fs::path(line), fs::canonical(folder));
  EXPECT_TRUE(StartAssistant({folder / "missing", folder}));
}

// Whether pid is a child of this process not yet reaped (running or a zombie). WNOWAIT looks
// without reaping, so the test never does the reaping it checks for.
bool IsUnreapedChild(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

TEST(ProgramLocatorTest, AnAssistantThatEndsIsReaped) {
  const fs::path folder = testsupport::MakeTempDir("installed");
  const fs::path program = folder / kProgramFileName;
  fs::create_directories(folder);
  // It tells its pid, then runs until the test lets it end.
  std::ofstream(program) << "#!/bin/sh\necho $$ > pid.part && mv pid.part pid\n"
                            "while [ ! -e end ]; do sleep 0.05; done\n";
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_FALSE(StartAssistant({program, folder}));
  pid_t pid = 0;
  ASSERT_TRUE(testsupport::WaitFor([&] { return static_cast<bool>(std::ifstream(folder / "pid") >> pid); }));
  ASSERT_TRUE(IsUnreapedChild(pid));  // the pid is the started program, a child of this process

  std::ofstream(folder / "end").flush();
  EXPECT_TRUE(testsupport::WaitFor([&] { return !IsUnreapedChild(pid); }))
      << "pid " << pid << " left a zombie";
}

}  // namespace
}  // namespace phone_assistant
