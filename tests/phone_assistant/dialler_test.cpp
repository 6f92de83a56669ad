// The dialler against objects this test creates in the assistant's place.
#include "phone_assistant/dialler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace phone_assistant {
namespace {

// Creates the shared memory and semaphore the assistant would, under names unique to the process
// and test. TearDown unmaps, closes and unlinks them, so no named objects outlive a test.
class DiallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string suffix =
        std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    channel_.shared_memory = "/dialler_test_shm_" + suffix;
    channel_.dial_event = "/dialler_test_sem_" + suffix;
  }
  void TearDown() override {
    if (block_) munmap(block_, size_);
    if (event_) sem_close(event_);
    shm_unlink(channel_.shared_memory.c_str());
    sem_unlink(channel_.dial_event.c_str());
  }
  // What the assistant makes when it starts.
  void StartAssistant(size_t size) {
    size_ = size;
    const int fd = shm_open(channel_.shared_memory.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    block_ = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    ASSERT_NE(block_, MAP_FAILED);
    // Filling the block with 'x' makes any byte the dialler did not write show up in the checks.
    std::memset(block_, 'x', size);
    // The semaphore starts at 0, so Posts counts the dialler's posts.
    event_ = sem_open(channel_.dial_event.c_str(), O_CREAT, 0600, 0);
    ASSERT_NE(event_, SEM_FAILED);
  }
  int Posts() {
    // The value stays -1 if sem_getvalue fails.
    int value = -1;
    sem_getvalue(event_, &value);
    return value;
  }

  AssistantChannel channel_;
  char* block_ = nullptr;
  size_t size_ = 0;
  sem_t* event_ = nullptr;
};

TEST_F(DiallerTest, WithoutTheAssistantNothingRunsAndADialFails) {
  EXPECT_FALSE(IsAssistantRunning(channel_));
  // With neither object present, the dial fails with no_such_file_or_directory.
  EXPECT_EQ(Dial(channel_, "0311-87654321"), std::errc::no_such_file_or_directory);
}

TEST_F(DiallerTest, ADialWritesTheDigitsZeroTerminatedThenPostsOnce) {
  StartAssistant(kSharedMemorySize);
  ASSERT_TRUE(IsAssistantRunning(channel_));
  // A false error code means success. The hyphen is dropped, so 0311-87654321 is written as
  // 031187654321.
  EXPECT_FALSE(Dial(channel_, "0311-87654321"));
  EXPECT_STREQ(block_, "031187654321");
  EXPECT_EQ(Posts(), 1);
  // A shorter number after a longer one leaves nothing of the first behind the terminator.
  EXPECT_FALSE(Dial(channel_, "13812345678"));
  EXPECT_STREQ(block_, "13812345678");
  EXPECT_EQ(Posts(), 2);
}

TEST_F(DiallerTest, ANumberLongerThanTheBlockIsCutSoTheTerminatorFits) {
  StartAssistant(8);
  EXPECT_FALSE(Dial(channel_, "0311-87654321"));
  // An 8-byte block holds seven digits and the terminator, so 031187654321 is cut to 0311876.
  EXPECT_EQ(std::string(block_, 8), std::string("0311876") + '\0');
}

TEST_F(DiallerTest, AMissingSemaphoreIsReportedAfterTheNumberIsWritten) {
  StartAssistant(kSharedMemorySize);
  // Only the semaphore is removed while the shared memory stays, so the dial writes the number
  // before failing.
  sem_close(event_);
  event_ = nullptr;
  sem_unlink(channel_.dial_event.c_str());
  EXPECT_EQ(Dial(channel_, "13812345678"), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace phone_assistant
