// The feed record built from a notice message of any content: a pushed or answered notice
// whose fields are the input, and the raw input parsed as a message. The record keeps the
// fields as received (UTF-8) and a live notice keeps the end of its send time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/feed/message_element.h"
#include "sotp/message.h"
#include "sotp/vocabulary.h"
#include "text/codec.h"

namespace {

constexpr int32_t kSigns[] = {sotp::kSignNotice, sotp::kSignLiveCityNotice, sotp::kSignSearchNotice,
                              sotp::kSignLiveSearchNotice, sotp::kSignPublish};
constexpr const char* kFields[] = {"ID",       "GlobalID", "UserID",  "TypeID",   "CityID", "LineNum",
                                   "FromCity", "ToCity",   "Message", "SendTime", "Phone",  "State"};

void CheckRecord(const sotp::CPPSotp2& message) {
  for (bool own : {false, true}) {
    std::unique_ptr<feed::CMessageElementUI> row = feed::BuildRecord(message, own);
    if (!row) continue;
    for (const std::string* text :
         {&row->FromCity, &row->ToCity, &row->Message, &row->Phone, &row->State, &row->SendTime}) {
      if (!text::IsValidUtf8(*text)) std::abort();
    }
    const std::string sent = message.ReadText("SendTime");
    if (sent.size() < row->SendTime.size() ||
        sent.compare(sent.size() - row->SendTime.size(), std::string::npos, row->SendTime) != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // The raw bytes as a received message.
  sotp::CPPSotp2 raw;
  if (raw.Parse(in.data(), in.size())) CheckRecord(raw);
  if (in.empty()) return 0;

  // A well-formed notice: the first byte picks the sign, the rest are the fields split at 0x01.
  const int32_t sign = kSigns[static_cast<uint8_t>(in[0]) % std::size(kSigns)];
  in.remove_prefix(1);
  sotp::zavParameterMap params;
  for (const char* field : kFields) {
    const size_t end = in.find('\x01');
    params.Insert(sotp::zavParameter::Text(field, std::string(in.substr(0, end))));
    if (end == std::string_view::npos) break;
    in.remove_prefix(end + 1);
  }
  sotp::CPPSotp2 pushed;
  if (pushed.Parse(sotp::ComposePush(sign, params))) CheckRecord(pushed);
  return 0;
}
