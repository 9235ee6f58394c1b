// Fuzz target of the readers of the service's replies. Besides not throwing
// or crashing, every value a reader accepts must agree with what an
// independent look at the JSON finds there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/bounded_json.h"

namespace {

using tolv::core::ServiceReplies;
using Json = nlohmann::json;

void require(bool condition) {
  if (!condition) std::abort();
}

bool isTrimmedEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole number `value` holds, by the JSON's own reading.
bool holdsWholeNumber(const Json& value, std::int64_t number) {
  if (value.is_number_integer()) return value.get<std::int64_t>() == number;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() == static_cast<std::uint64_t>(number);
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(number);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const Json reply = ServiceReplies::object(body);
  require(reply.is_object());
  // An object nested past the bound reads as no object (the bounded reader
  // has a fuzz target of its own); any other object is the body as it is.
  const auto independent = Json::parse(body, nullptr, false);
  if (!independent.is_discarded() && independent.is_object())
    require(reply == independent || tolv::core::parseBoundedJson(body).is_discarded());

  const auto times = ServiceReplies::smsSendResult(reply);
  if (!reply.contains("ttlSeconds")) require(times.ttlSeconds == 300);
  if (times.ttlSeconds != 300) require(holdsWholeNumber(reply["ttlSeconds"], times.ttlSeconds));
  if (times.devMode) require(reply["devMode"] == true);

  if (const auto token = ServiceReplies::token(reply)) {
    require(!token->empty());
    require(reply["token"] == *token);
  }

  if (const auto user = ServiceReplies::user(reply)) {
    const auto& object = reply["user"];
    require(object.is_object());
    require(holdsWholeNumber(object["id"], user->id));
    if (!user->phoneMasked.empty()) require(object["phoneMasked"] == user->phoneMasked);
    if (user->nickname) require(object["nickname"] == *user->nickname);
  }

  if (const auto text = ServiceReplies::text(reply)) {
    require(!text->empty());
    require(!isTrimmedEnd(text->front()) && !isTrimmedEnd(text->back()));
    require(reply["text"].get_ref<const std::string&>().find(*text) != std::string::npos);
  }
  return 0;
}
