#pragma once
// What one node tells the others through the bus, and what it makes of what they tell it: the
// subject says where a message goes, the body is the push the sessions get. A notice travels as
// its live push and is read back into a notice, so that each node matches it against its own
// sessions' watches and searches.
#include <optional>
#include <string>

#include "bus/live_subjects.h"
#include "storage/storage.h"

namespace freightd {

// The body published for a new notice (on CityNoticeSubject of its city).
std::string NoticeBusMessage(const Notice& notice);

// A message from the bus as this node delivers it; nothing for a subject that is not ours or a
// notice body that does not parse.
struct BusDelivery {
  LiveSubject target;
  std::optional<Notice> notice;  // for LiveSubject::Kind::kCityNotice
};
std::optional<BusDelivery> ReadBusMessage(const std::string& subject, const std::string& body);

}  // namespace freightd
