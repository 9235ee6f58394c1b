#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolv::core {

// The follow-up the interface offers for a failed AI or service call.
class AiErrorAction {
 public:
  enum Value : std::uint8_t { reLogin, retryOnly };

  constexpr AiErrorAction(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // reLogin for 401, retryOnly otherwise; the language does not matter.
  static AiErrorAction of(int statusCode, std::optional<std::string_view> asrLanguage = std::nullopt);
  // The localised title of the extra button, if the action has one.
  std::optional<std::string> buttonTitle() const;

 private:
  Value value_;
};

// The one error of the service client and every AI feature, cloud or local.
struct AiError {
  using Headers = std::vector<std::pair<std::string, std::string>>;

  std::string message;  // for the user
  int statusCode = 0;   // HTTP status; 0 for errors made on the device
  std::optional<std::string> tolvCode;  // the service's "X-Tolv-Code"

  // An error made on the device whose message is the localised text of `key`.
  static AiError keyed(std::string_view key);
  static AiError parse();
  static AiError cancelled();
  static AiError network();
  static AiError noContent();
  static AiError emptyResult();

  // The error of a failed reply: the service's own "detail" text when the body
  // carries one, else a text chosen by the status; never fails.
  static AiError fromResponse(int statusCode, std::optional<std::string_view> body, const Headers& headers = {});

  AiErrorAction action() const { return AiErrorAction::of(statusCode); }
  bool operator==(const AiError&) const = default;
};

}  // namespace tolv::core
