#pragma once
// The instance record: a 10-byte shared record through which a running client publishes its
// process id to later starts. Layout, little-endian: bytes 0-3 the process id (unsigned 32-bit),
// bytes 4-7 zero (unsigned 32-bit), bytes 8-9 zero (unsigned 16-bit).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/shared_record.h"

namespace platform {

constexpr size_t kInstanceRecordSize = 10;

std::array<uint8_t, kInstanceRecordSize> EncodeInstanceRecord(uint32_t process_id);
uint32_t DecodeInstanceProcessId(const uint8_t* record);

// The process id in the existing record of that name; 0 when there is no record.
uint32_t ReadInstanceProcessId(std::string_view name);

// The record as published by this process: created (or opened) and filled with the own process
// id, mapped until the object ends. The name is removed then if it still carries our id, so that
// no stale id outlives the client.
class PublishedInstanceRecord {
 public:
  static std::optional<PublishedInstanceRecord> Publish(std::string_view name, uint32_t process_id,
                                                        std::error_code* error = nullptr);

  PublishedInstanceRecord(PublishedInstanceRecord&& other) noexcept;
  PublishedInstanceRecord& operator=(PublishedInstanceRecord&&) = delete;
  ~PublishedInstanceRecord();

 private:
  PublishedInstanceRecord(std::string_view name, uint32_t process_id, SharedRecord record);
  std::string name_;
  uint32_t process_id_ = 0;
  std::optional<SharedRecord> record_;
};

}  // namespace platform
