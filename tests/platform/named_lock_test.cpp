/*
 * Tests the named lock, a lock file in the case's runtime folder that counts as held only while a
 * live process holds it. LockHolder forks a child that creates the lock and reports the result
 * over a pipe, so the tests see the lock as another process would. The child is then killed to
 * release it. A process can join an existing lock with OpenExisting, and IsHeldBy tells holders
 * apart by process id.
 */
#include "platform/named_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/isolation.h"

namespace {

constexpr const char* kName = "Global.VOVuzozoMutex_361920";

// A child process that holds the lock until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const char* name) {
    // The pipe lets the parent wait until the child has created the lock or failed to.
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      auto lock = platform::NamedLock::Create(name);
      // The child reports 1 or 0, then sleeps in pause so its lock stays held until it is killed.
      char ok = lock ? 1 : 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    char ok = 0;
    // held_ is true only if the child wrote a 1.
    held_ = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() { End(); }
  void End() {
    if (pid_ > 0) {
      // SIGKILL gives the child no chance to release the lock itself, and waitpid then reaps it so
      // the process is truly gone.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      // Setting pid_ to -1 makes a second End, such as the one in the destructor, do nothing.
      pid_ = -1;
    }
  }
  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST(NamedLock, ExistsExactlyWhileALiveProcessHoldsIt) {
  EXPECT_EQ(platform::NamedLock::FileFor(kName),
            testsupport::CaseDir() / "runtime" / (std::string(kName) + ".lock"));
  EXPECT_FALSE(platform::NamedLock::IsHeld(kName));
  EXPECT_FALSE(platform::NamedLock::OpenExisting(kName)) << "no lock file yet";

  LockHolder holder(kName);
  ASSERT_TRUE(holder.held());
  EXPECT_TRUE(platform::NamedLock::IsHeld(kName));
  auto joined = platform::NamedLock::OpenExisting(kName);
  ASSERT_TRUE(joined);

  holder.End();
  // The lock outlives its creator because this process joined it.
  EXPECT_TRUE(platform::NamedLock::IsHeld(kName)) << "we still hold the lock we joined";
  joined.reset();
  EXPECT_FALSE(platform::NamedLock::IsHeld(kName));
  EXPECT_FALSE(platform::NamedLock::OpenExisting(kName)) << "a file left by ended processes is no lock";
}

TEST(NamedLock, HoldersAreKnownByTheirProcessIds) {
  LockHolder holder(kName);
  ASSERT_TRUE(holder.held());
  const pid_t holder_id = holder.pid();
  EXPECT_TRUE(platform::NamedLock::IsHeldBy(kName, holder_id));
  // This test process is alive but holds nothing yet, so being alive is not enough to count as a
  // holder.
  EXPECT_FALSE(platform::NamedLock::IsHeldBy(kName, getpid())) << "a live process that holds nothing";
  EXPECT_FALSE(platform::NamedLock::IsHeldBy("Other.Lock", holder_id));

  auto joined = platform::NamedLock::OpenExisting(kName);
  ASSERT_TRUE(joined);
  EXPECT_TRUE(platform::NamedLock::IsHeldBy(kName, getpid()));
  holder.End();
  EXPECT_FALSE(platform::NamedLock::IsHeldBy(kName, holder_id)) << "a killed holder holds nothing";
  EXPECT_TRUE(platform::NamedLock::IsHeldBy(kName, getpid()));
  joined.reset();
  EXPECT_FALSE(platform::NamedLock::IsHeldBy(kName, getpid()));
}

TEST(NamedLock, CreatedLockIsSeenByOtherOpeners) {
  std::error_code ec;
  auto created = platform::NamedLock::Create(kName, &ec);
  ASSERT_TRUE(created) << ec.message();
  EXPECT_TRUE(platform::NamedLock::IsHeld(kName));
  EXPECT_TRUE(platform::NamedLock::OpenExisting(kName));
  EXPECT_TRUE(platform::NamedLock::Create(kName)) << "creating an existing lock joins it";
  EXPECT_FALSE(platform::NamedLock::IsHeld("Other.Lock"));
}

TEST(NamedLock, RejectsNamesThatAreNoFileNames) {
  // None of these names stays a single file in the runtime folder, so Create fails with
  // invalid_argument and FileFor gives an empty path.
  for (const char* name : {"", ".", "..", "a/b"}) {
    std::error_code ec;
    EXPECT_FALSE(platform::NamedLock::Create(name, &ec)) << name;
    EXPECT_EQ(ec, std::errc::invalid_argument) << name;
    EXPECT_TRUE(platform::NamedLock::FileFor(name).empty());
  }
}

}  // namespace
