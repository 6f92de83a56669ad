// The demo desk-phone assistant. Run without arguments it creates the assistant's shared memory
// and semaphore, prints every number it is asked to dial (and appends it to $DESK_PHONE_LOG when
// set), and ends cleanly on SIGTERM or SIGINT, removing both names. Run with "-silent" it installs
// itself: it copies its own file as the assistant's program into the client's data folder and
// records that folder as Path in the assistant's settings file.
// $DESK_PHONE_SHM and $DESK_PHONE_EVENT replace the objects' names (tests run assistants side by side).
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "phone_assistant/assistant_interface.h"
#include "phone_assistant/program_locator.h"
#include "platform/folders.h"
#include "platform/key_file.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
sem_t* g_event = nullptr;

void OnStopSignal(int) {
  g_stop = 1;
  // Wakes the waiting loop; sem_post is async-signal-safe.
  if (g_event != nullptr) sem_post(g_event);
}

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

void Log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  const char* log = std::getenv("DESK_PHONE_LOG");
  if (log && *log) std::ofstream(log, std::ios::app) << line << '\n';
}

int Install() {
  namespace fs = std::filesystem;
  const fs::path folder = platform::DataFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path target = folder / phone_assistant::kProgramFileName;
  fs::copy_file(platform::ProgramPath(), target, fs::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "desk_phone: cannot install to %s: %s\n", target.c_str(), error.message().c_str());
    return 1;
  }
  fs::permissions(target, fs::perms::owner_all, error);
  const fs::path settings = phone_assistant::AssistantSettingsFile();
  fs::create_directories(settings.parent_path(), error);
  std::ofstream(settings) << platform::FormatKeyFile(
      {{phone_assistant::kSettingsGroup, {{phone_assistant::kSettingsPathKey, folder.string()}}}});
  Log("installed " + target.string());
  return 0;
}

int Serve() {
  const std::string shm_name = FromEnvironment("DESK_PHONE_SHM", phone_assistant::kSharedMemoryName);
  const std::string event_name = FromEnvironment("DESK_PHONE_EVENT", phone_assistant::kDialEventName);
  const int fd = shm_open(shm_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ftruncate(fd, phone_assistant::kSharedMemorySize) != 0) {
    std::fprintf(stderr, "desk_phone: shared memory %s: %s\n", shm_name.c_str(), std::strerror(errno));
    return 1;
  }
  auto* block = static_cast<char*>(
      mmap(nullptr, phone_assistant::kSharedMemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  close(fd);
  sem_unlink(event_name.c_str());  // a stale count of an earlier run dials nothing
  g_event = sem_open(event_name.c_str(), O_CREAT, 0600, 0);
  if (block == MAP_FAILED || g_event == SEM_FAILED) {
    std::fprintf(stderr, "desk_phone: %s\n", std::strerror(errno));
    shm_unlink(shm_name.c_str());
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  Log("ready " + std::to_string(getpid()));
  while (!g_stop) {
    if (sem_wait(g_event) != 0) continue;  // EINTR
    if (g_stop) break;
    Log("dial " + std::string(block, strnlen(block, phone_assistant::kSharedMemorySize)));
  }
  shm_unlink(shm_name.c_str());
  sem_close(g_event);
  sem_unlink(event_name.c_str());
  munmap(block, phone_assistant::kSharedMemorySize);
  Log("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "-silent") return Install();
  return Serve();
}
