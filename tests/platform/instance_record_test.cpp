/*
 * Checks the instance record, a 10-byte shared-memory object that holds a process id as four
 * little-endian bytes followed by six zero bytes. The tests encode and decode the record directly.
 * They publish it and read it back both through the library and through a raw shm_open. They
 * confirm that a forked process sees the same id and that the object disappears once the publisher
 * that owns it is destroyed. A later publisher takes the record over, so destroying an earlier one
 * leaves the record in place.
 */
#include "platform/instance_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "support/isolation.h"

namespace {

// Each case has its own runtime folder and so its own record name.
constexpr const char* kName = "VOVUZOZO_PROCESSHANDLE_361920";

// Reads the record's raw bytes through shm_open, independent of the library's decoding.
std::optional<std::array<uint8_t, 10>> ReadRawRecord(const std::string& object_name) {
  // The object is opened read-only so this check cannot change the record; a missing object gives
  // nullopt, which the tests read as no record.
  int fd = shm_open(object_name.c_str(), O_RDONLY, 0);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::array<uint8_t, 10>> bytes;
  // Only an object of exactly 10 bytes is copied; any other size, or a failed mmap, leaves the
  // optional empty.
  if (fstat(fd, &info) == 0 && info.st_size == 10) {
    void* address = mmap(nullptr, 10, PROT_READ, MAP_SHARED, fd, 0);
    if (address != MAP_FAILED) {
      bytes.emplace();
      std::memcpy(bytes->data(), address, 10);
      munmap(address, 10);
    }
  }
  close(fd);
  return bytes;
}

TEST(InstanceRecord, LayoutIsLittleEndianIdThenZeros) {
  // 0x12345678 comes out as 78 56 34 12, lowest byte first, and the six bytes after the id stay
  // zero.
  EXPECT_EQ(platform::EncodeInstanceRecord(0x12345678u),
            (std::array<uint8_t, 10>{0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0}));
  // 4000000001 is above INT32_MAX, so it shows that decoding treats the four bytes as unsigned.
  const auto bytes = platform::EncodeInstanceRecord(4000000001u);
  EXPECT_EQ(platform::DecodeInstanceProcessId(bytes.data()), 4000000001u);
}

TEST(InstanceRecord, PublishedRecordIsReadByOtherProcessesAndRemovedAfterwards) {
  const std::string object_name = platform::SessionObjectName(kName);
  // The session object name may have a slash only as its first character.
  EXPECT_EQ(object_name.find('/', 1), std::string::npos);
  EXPECT_EQ(platform::ReadInstanceProcessId(kName), 0u) << "no record yet";
  {
    std::error_code ec;
    auto record = platform::PublishedInstanceRecord::Publish(kName, 0x00ABCDEFu, &ec);
    ASSERT_TRUE(record) << ec.message();

    const auto raw = ReadRawRecord(object_name);
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, (std::array<uint8_t, 10>{0xEF, 0xCD, 0xAB, 0x00, 0, 0, 0, 0, 0, 0}));

    // Another process reads the id.
    pid_t child = fork();
    // The child exits 0 only if it reads the same id; _exit skips the test framework's teardown in
    // the forked copy.
    if (child == 0) _exit(platform::ReadInstanceProcessId(kName) == 0x00ABCDEFu ? 0 : 1);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Leaving the scope destroys the publisher, and with it the shared-memory object.
  EXPECT_FALSE(ReadRawRecord(object_name)) << "the record ends with its publisher";
  EXPECT_EQ(platform::ReadInstanceProcessId(kName), 0u);
}

TEST(InstanceRecord, RecordTakenOverByAnotherClientIsKept) {
  auto first = platform::PublishedInstanceRecord::Publish(kName, 100);
  auto second = platform::PublishedInstanceRecord::Publish(kName, 200);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(platform::ReadInstanceProcessId(kName), 200u);
  first.reset();
  EXPECT_EQ(platform::ReadInstanceProcessId(kName), 200u) << "the first client no longer owns the record";
  second.reset();
  EXPECT_EQ(platform::ReadInstanceProcessId(kName), 0u);
}

TEST(InstanceRecord, FailuresComeBackAsValues) {
  std::error_code ec;
  // A 300-character name makes Publish fail, and the failure lands in ec instead of being thrown.
  EXPECT_FALSE(platform::PublishedInstanceRecord::Publish(std::string(300, 'x'), 1, &ec));
  EXPECT_TRUE(ec);
  // A record too short to hold an id is not read past its end.
  const std::string name = "VOVUZOZO_SHORT";
  auto short_record = platform::SharedRecord::Create(name, 4);
  ASSERT_TRUE(short_record);
  EXPECT_EQ(platform::ReadInstanceProcessId(name), 0u);
  // The short record has no publisher to remove it, so it is removed explicitly.
  EXPECT_FALSE(platform::SharedRecord::Remove(name));
}

}  // namespace
