/*
 * Parses SOTP/2.0 text messages into a CPPSotp2 object and composes the reply and push texts.
 * Parse resets the object and finds the version marker. It takes the message kind from the first
 * word and an optional result code from the rest of the first line. It then reads header lines one
 * at a time, storing the call id, sign, operation, app name, session id, account fields and typed
 * parameters. The reply methods reuse the parsed call id and sign, so they belong after Parse on
 * the same object.
 */
#include "sotp/message.h"

#include "sotp/wire_text.h"

namespace sotp {
namespace {

constexpr std::string_view kVersion = "SOTP/2.0";

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the text's size, so a text shorter than the prefix compares unequal instead
  // of throwing.
  return s.substr(0, prefix.size()) == prefix;
}

size_t SkipBlanks(std::string_view s, size_t from) {
  while (from < s.size() && (s[from] == ' ' || s[from] == '\t')) ++from;
  return from;
}

// Narrows the 64-bit leading integer to 32 bits; text with no digits gives 0.
int32_t IntValue(std::string_view s) {
  return static_cast<int32_t>(LeadingInteger(s));
}

// Call items share the "OPEN" word with open items, so a call reply composed here starts with
// OPEN.
const char* FirstWordOf(int32_t item_kind) {
  switch (item_kind) {
    case kItemOpen:
    case kItemCall:
      return "OPEN";
    case kItemClose:
      return "CLOSE";
    case kItemActive:
      return "ACTIVE";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

std::string ComposeSessionResponse(int32_t item_kind, int32_t result, int32_t call_id,
                                   const std::string& session_id) {
  return std::string(FirstWordOf(item_kind)) + " SOTP/2.0 " + std::to_string(result) +
         "\nCid: " + std::to_string(call_id) + "\nSid: " + ToWire(session_id) + "\n";
}

std::string ComposeCallResponse(int32_t result, int32_t call_id, int32_t sign,
                                const zavParameterMap& params) {
  return "CALL SOTP/2.0 " + std::to_string(result) + "\nCid: " + std::to_string(call_id) +
         "\nSign: " + std::to_string(sign) + "\n" + BuildParamBlockOf(params);
}

std::string ComposePush(int32_t sign, const zavParameterMap& params, int32_t result) {
  // A push is a call response whose call id is 0.
  return ComposeCallResponse(result, 0, sign, params);
}

bool CPPSotp2::Parse(const char* data, size_t length) {
  // This check comes before ResetParse, so the fields of an earlier parse stay; any later false
  // return leaves them reset.
  if (!data || length == 0) return false;
  ResetParse();
  const std::string_view msg(data, length);

  // The marker may stand anywhere in the message, and the result position and the first newline
  // are both measured from it.
  const size_t version_at = msg.find(kVersion);
  if (version_at == std::string_view::npos) return false;

  const std::string_view first = msg.substr(SkipBlanks(msg, 0));
  int32_t protocol = kProtocolSession;
  int32_t item = 0;
  if (StartsWith(first, "CALL")) {
    protocol = kProtocolCall;
    item = kItemCall;
  } else if (StartsWith(first, "OPEN")) {
    item = kItemOpen;
  } else if (StartsWith(first, "CLOSE")) {
    item = kItemClose;
  } else if (StartsWith(first, "ACTIVE")) {
    item = kItemActive;
  } else {
    return false;
  }

  // Kinds are stored only once the first line has an end, so "OPEN SOTP/2.0" with no newline
  // returns false with the kinds still none.
  const size_t first_newline = msg.find('\n', version_at);
  if (first_newline == std::string_view::npos) return false;
  protocol_kind_ = protocol;
  item_kind_ = item;

  // Skips the marker and one separator. For "OPEN SOTP/2.0 200\n", version_at is 5, result_at 14
  // and the newline 17, giving result 200; for "CALL SOTP/2.0\n", result_at 14 lies past the
  // newline at 13, so no result is kept.
  const size_t result_at = version_at + kVersion.size() + 1;
  if (result_at < first_newline) {
    has_result_ = true;
    result_code_ = IntValue(msg.substr(result_at, first_newline - result_at));
  }

  size_t line_start = first_newline + 1;
  while (line_start < msg.size()) {
    const size_t newline = msg.find('\n', line_start);
    // A final line without '\n' is never read.
    if (newline == std::string_view::npos) break;
    const size_t at = SkipBlanks(msg, line_start);
    const std::string_view line = at < newline ? msg.substr(at, newline - at) : std::string_view();
    size_t line_end = newline;

    const char first = line.empty() ? '\0' : line[0];
    if (first == 'C' && StartsWith(line, "Cid: ")) {
      call_id_ = IntValue(line.substr(5));
    } else if (first == 'S' && StartsWith(line, "Sign: ")) {
      sign_ = IntValue(line.substr(6));
    } else if (first == 'A' && StartsWith(line, "Api: ")) {
      operation_ = FromWire(line.substr(5));
    } else if (first == 'P' && StartsWith(line, "Pv: ")) {
      // Example "Pv: n;pt=int;pl=3" followed by "007": name "n", type "int", and the three value
      // bytes that come right after the newline. A line without ";pt=" leaves pl at npos and is
      // ignored.
      const std::string_view descriptor = line.substr(4);
      const size_t pt = descriptor.find(";pt=");
      const size_t pl = pt == std::string_view::npos ? pt : descriptor.find(";pl=", pt + 4);
      if (pl != std::string_view::npos) {
        const int64_t value_length = LeadingInteger(descriptor.substr(pl + 4));
        const size_t value_at = newline + 1;
        // A length that is negative or reaches past the message ends the header loop.
        if (value_length < 0 || static_cast<uint64_t>(value_length) > msg.size() - value_at) break;
        zavParameter p =
            zavParameter::Text(FromWire(descriptor.substr(0, pt)),
                               FromWire(msg.substr(value_at, static_cast<size_t>(value_length))));
        // Converting keeps the text as it came (ReceivedTextOf).
        p.ConvertTo(TypeCodeOf(descriptor.substr(pt + 4, pl - pt - 4)));
        // The parse result belongs to the parsing thread alone: no lock per parameter.
        std::string key = p.name;
        // The end hint places an equal name after the earlier ones, so FindParam returns the first
        // one received.
        received_.emplace_hint(received_.end(), std::move(key), std::move(p));
        // Reading continues after the value, and the byte found there must be '\n' or the loop
        // stops.
        line_end = value_at + static_cast<size_t>(value_length);
      }
    } else if (first == 'A' && StartsWith(line, "App: ")) {
      parsed_app_name_ = FromWire(line.substr(5));
    } else if (first == 'S' && StartsWith(line, "Sid: ")) {
      parsed_session_id_ = FromWire(line.substr(5));
    } else if (first == 'U' && StartsWith(line, "Ua: ")) {
      const std::string_view ua = line.substr(4);
      // The account is kept whenever ";pwd=" is present; the password only when ";enc=" follows
      // it.
      const size_t pwd = ua.find(";pwd=");
      if (pwd != std::string_view::npos) {
        ua_account_ = FromWire(ua.substr(0, pwd));
        const size_t enc = ua.find(";enc=", pwd + 5);
        if (enc != std::string_view::npos) ua_password_ = FromWire(ua.substr(pwd + 5, enc - pwd - 5));
      }
    }

    // Also ends the loop when a parameter value runs to the end of the message.
    if (line_end >= msg.size() || msg[line_end] != '\n') break;
    line_start = line_end + 1;
  }
  return true;
}

// Returns every field to its initial value so a reused object keeps nothing from an earlier
// message.
void CPPSotp2::ResetParse() {
  if (!received_.empty()) received_.Clear();  // the owner's own map: no lock needed to look
  protocol_kind_ = kProtocolNone;
  item_kind_ = 0;
  parsed_session_id_.clear();
  parsed_app_name_.clear();
  operation_.clear();
  call_id_ = 0;
  sign_ = 0;
  has_result_ = false;
  result_code_ = 0;
  ua_account_.clear();
  ua_password_.clear();
}

zavParameter CPPSotp2::FindParam(const std::string& name) const {
  zavParameter p;
  // For repeated names Find copies the earliest inserted entry.
  if (received_.Find(name, &p)) return p;
  return zavParameter::Empty();
}

std::string CPPSotp2::ComposeSessionReply(int32_t result, const std::string& session_id) const {
  return ComposeSessionResponse(item_kind_, result, call_id_, session_id);
}

std::string CPPSotp2::ComposeCallReply(int32_t result) {
  std::string reply = ComposeCallResponse(result, call_id_, sign_, params_);
  // The pending parameters are consumed, so the next reply starts with an empty block.
  params_.Clear();
  return reply;
}

}  // namespace sotp
