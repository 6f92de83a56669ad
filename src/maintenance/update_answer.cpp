/*
 * Parses the update service's JSON answer with JsonCpp into an UpdateAnswer, taking each field
 * only when its value has the expected type, and compares the version code with this client's.
 */
#include "maintenance/update_answer.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "service/web_endpoints.h"

namespace maintenance {
namespace {

int IntegerOr(const Json::Value& object, const char* key, int fallback) {
  const Json::Value& value = object[key];
  // isInt is false for a string such as "5" or a number outside the int range, so those give the
  // fallback.
  return value.isInt() ? value.asInt() : fallback;
}

std::string TextOr(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : std::string();
}

}  // namespace

std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    // A body that parses but is an array or a number is rejected here too, since the fields are
    // read by key.
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) || !root.isObject()) {
      return std::nullopt;
    }
  } catch (const std::exception&) {  // the reader throws past its nesting limit
    return std::nullopt;
  }
  UpdateAnswer answer;
  answer.ver_code = IntegerOr(root, "VerCode", 0);
  answer.url = TextOr(root, "url");
  answer.isimm = IntegerOr(root, "isimm", 0);
  answer.ver_name = TextOr(root, "VerName");
  return answer;
}

bool IsNewerThanThisClient(const UpdateAnswer& answer) {
  return answer.ver_code > service::kClientVersionCode;
}

}  // namespace maintenance
