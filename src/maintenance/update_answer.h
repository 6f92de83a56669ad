#pragma once
// The update service's answer to the update query: a JSON object
//   {"VerCode": <int>, "url": "<address of the new executable>", "isimm": <int>, "VerName": "<text>"}
#include <optional>
#include <string>
#include <string_view>

namespace maintenance {

struct UpdateAnswer {
  int ver_code = 0;      // compared with this client's version code
  std::string url;       // where the new executable is
  int isimm = 0;         // 1: immediate update (announce and restart now)
  std::string ver_name;  // the new version's name; not shown
};

// The answer in body; nullopt when the body is not a JSON object. A key that is absent or of
// another type keeps the field's default (so a missing "VerCode" never announces an update).
std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body);

// True when the answer names a newer version than this client's.
bool IsNewerThanThisClient(const UpdateAnswer& answer);

}  // namespace maintenance
