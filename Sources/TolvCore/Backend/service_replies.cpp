/*
 * Turns a reply body into values in two steps: object() parses the bytes into a JSON object, and
 * the other readers pick typed values out of it. Because anything unusable becomes an empty
 * object, they need no error path for the body itself and simply find their members missing. They
 * share no state, and what they return is copied out of the reply.
 */
#include "TolvCore/Backend/service_replies.h"

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// The pointer refers into `object` and lasts no longer than it. A member holding JSON null still
// gives a pointer, so callers check the type themselves.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const std::string* stringMember(const Json& object, const char* key) {
  const auto* value = member(object, key);
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// A missing member and one that exactInt64 turns down both end in `fallback`.
std::int64_t integerOr(const Json& object, const char* key, std::int64_t fallback) {
  const auto* value = member(object, key);
  return value != nullptr ? exactInt64(*value).value_or(fallback) : fallback;
}

}  // namespace

Json ServiceReplies::object(std::string_view body) {
  auto parsed = parseBoundedJson(body);
  if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
  return parsed;
}

// The struct's own initial values serve as fallbacks: {"ttlSeconds": 120} gives 120 and leaves
// resendAfter at 60.
SmsSendResult ServiceReplies::smsSendResult(const Json& reply) {
  SmsSendResult result;
  result.ttlSeconds = integerOr(reply, "ttlSeconds", result.ttlSeconds);
  result.resendAfter = integerOr(reply, "resendAfter", result.resendAfter);
  const auto* devMode = member(reply, "devMode");
  result.devMode = devMode != nullptr && devMode->is_boolean() && devMode->get<bool>();
  return result;
}

std::optional<std::string> ServiceReplies::token(const Json& reply) {
  const auto* token = stringMember(reply, "token");
  if (token == nullptr || token->empty()) return std::nullopt;
  return *token;
}

std::optional<EndUserProfile> ServiceReplies::user(const Json& reply) {
  const auto* user = member(reply, "user");
  if (user == nullptr || !user->is_object()) return std::nullopt;
  const auto* id = member(*user, "id");
  // An id of 0 is accepted; a missing or inexact one drops the whole profile.
  const auto accountId = id != nullptr ? exactInt64(*id) : std::nullopt;
  if (!accountId) return std::nullopt;
  EndUserProfile profile;
  profile.id = *accountId;
  if (const auto* phone = stringMember(*user, "phoneMasked")) profile.phoneMasked = *phone;
  if (const auto* nickname = stringMember(*user, "nickname")) profile.nickname = *nickname;
  return profile;
}

std::optional<std::string> ServiceReplies::text(const Json& reply) {
  const auto* text = stringMember(reply, "text");
  if (text == nullptr) return std::nullopt;
  auto trimmed = trimmingWhitespaceAndNewlines(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace tolv::core
