#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolv::core {

// The signed-in user as the service describes them.
struct EndUserProfile {
  std::int64_t id = 0;      // the account id
  std::string phoneMasked;  // for display; empty when the service sends none
  std::optional<std::string> nickname;

  bool operator==(const EndUserProfile&) const = default;
};

// How long a requested SMS code lasts and when another may be asked for.
struct SmsSendResult {
  std::int64_t ttlSeconds = 300;  // how long the code stays valid
  std::int64_t resendAfter = 60;  // seconds before another code may be asked for
  bool devMode = false;           // the service's flag, passed on unchanged

  bool operator==(const SmsSendResult&) const = default;
};

// The readers of the service's replies: lenient where a member may be
// missing or of another type, strict where the reply is of no use without it.
// None throws, whatever the bytes.
struct ServiceReplies {
  // A reply body as the calls hand it on: its JSON object, or an empty
  // object when the body is none, not JSON or not an object.
  static nlohmann::json object(std::string_view body);
  // "ttlSeconds" and "resendAfter" when they are whole numbers, "devMode"
  // when it is a Boolean; the defaults otherwise.
  static SmsSendResult smsSendResult(const nlohmann::json& reply);
  // The non-empty "token" string of a sign-in.
  static std::optional<std::string> token(const nlohmann::json& reply);
  // The profile in "user": its whole-number "id" is required, a "phoneMasked"
  // or "nickname" that is not a string reads as none.
  static std::optional<EndUserProfile> user(const nlohmann::json& reply);
  // The "text" string without white space and line breaks at either end;
  // none when nothing is left.
  static std::optional<std::string> text(const nlohmann::json& reply);
};

}  // namespace tolv::core
