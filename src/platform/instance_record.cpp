/*
 * Encodes a process id into the first four bytes of the instance record, little-endian, and
 * decodes it again. Publish creates the named shared record, fills it with the encoded id and
 * hands the mapping to a PublishedInstanceRecord. Its destructor removes the name only while the
 * record still holds that id.
 */
#include "platform/instance_record.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

std::array<uint8_t, kInstanceRecordSize> EncodeInstanceRecord(uint32_t process_id) {
  std::array<uint8_t, kInstanceRecordSize> record{};
  // Byte i takes bits 8i to 8i+7: 0x12345678 becomes 78 56 34 12, and the remaining six bytes stay
  // zero from value-initialisation.
  for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(process_id >> (8 * i));
  return record;
}

uint32_t DecodeInstanceProcessId(const uint8_t* record) {
  uint32_t process_id = 0;
  for (int i = 0; i < 4; ++i) process_id |= static_cast<uint32_t>(record[i]) << (8 * i);
  return process_id;
}

uint32_t ReadInstanceProcessId(std::string_view name) {
  auto record = SharedRecord::OpenExisting(name, kInstanceRecordSize);
  // A missing record reads as 0, the same as a stored id of 0.
  return record ? DecodeInstanceProcessId(record->bytes()) : 0;
}

std::optional<PublishedInstanceRecord> PublishedInstanceRecord::Publish(std::string_view name,
                                                                        uint32_t process_id,
                                                                        std::error_code* error) {
  auto record = SharedRecord::Create(name, kInstanceRecordSize, error);
  if (!record) return std::nullopt;
  const auto bytes = EncodeInstanceRecord(process_id);
  std::copy(bytes.begin(), bytes.end(), record->writable_bytes());
  return PublishedInstanceRecord(name, process_id, std::move(*record));
}

PublishedInstanceRecord::PublishedInstanceRecord(std::string_view name, uint32_t process_id,
                                                 SharedRecord record)
    : name_(name), process_id_(process_id), record_(std::move(record)) {}

PublishedInstanceRecord::PublishedInstanceRecord(PublishedInstanceRecord&& other) noexcept
    : name_(std::move(other.name_)),
      process_id_(other.process_id_),
      record_(std::exchange(other.record_, std::nullopt)) {}

PublishedInstanceRecord::~PublishedInstanceRecord() {
  // If another process has since written its own id into the record, the name is left for it.
  if (record_ && DecodeInstanceProcessId(record_->bytes()) == process_id_) SharedRecord::Remove(name_);
}

}  // namespace platform
