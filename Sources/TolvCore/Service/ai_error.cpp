/*
 * Turns failed replies and failures on the device into one error value whose message can be shown
 * as it is. For a reply, the message comes from the body or the status, the service code from a
 * header, and the follow-up action from the status alone. Texts are localised when the error is
 * made, not when it is shown.
 */
#include "TolvCore/Service/ai_error.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {
namespace {

// Only the first matching header counts, and a blank value is the same as no header.
std::optional<std::string> serviceCode(const AiError::Headers& headers) {
  const auto it = std::ranges::find_if(
      headers, [](const auto& h) { return asciiEqualsIgnoringCase(h.first, "X-Tolv-Code"); });
  if (it == headers.end()) return std::nullopt;
  std::string code = trimmingWhitespaceAndNewlines(it->second);
  if (code.empty()) return std::nullopt;
  return code;
}

// A missing body, one that is not a JSON object, and a "detail" that is blank or no string all
// give nothing, so fromResponse() falls back to its own text.
std::optional<std::string> serviceDetail(std::optional<std::string_view> body) {
  if (!body) return std::nullopt;
  const auto json = parseBoundedJson(*body);
  if (!json.is_object()) return std::nullopt;
  const auto detail = json.find("detail");
  if (detail == json.end() || !detail->is_string()) return std::nullopt;
  const auto& text = detail->get_ref<const std::string&>();
  if (trimmingWhitespaceAndNewlines(text).empty()) return std::nullopt;
  return text;  // as the service sent it, untrimmed
}

}  // namespace

AiErrorAction AiErrorAction::of(int statusCode, std::optional<std::string_view>) {
  return statusCode == 401 ? reLogin : retryOnly;
}

std::optional<std::string> AiErrorAction::buttonTitle() const {
  if (value_ == reLogin) return L10n::t("ai.err.reLogin");
  return std::nullopt;
}

// Status 0 makes action() give retryOnly.
AiError AiError::keyed(std::string_view key) { return AiError{L10n::t(key), 0, std::nullopt}; }
AiError AiError::parse() { return keyed("ai.err.parse"); }
AiError AiError::cancelled() { return keyed("common.cancelled"); }
AiError AiError::network() { return keyed("ai.err.network"); }
AiError AiError::noContent() { return keyed("ai.err.noContent"); }
AiError AiError::emptyResult() { return keyed("ai.err.empty"); }

AiError AiError::fromResponse(int statusCode, std::optional<std::string_view> body, const Headers& headers) {
  std::string message;
  // The service's text wins for every status: a 401 with a "detail" shows that text, yet action()
  // still gives reLogin.
  if (auto detail = serviceDetail(body)) {
    message = std::move(*detail);
  } else if (statusCode == 401) {
    message = L10n::t("ai.err.401");
  } else if (statusCode == 429) {
    message = L10n::t("ai.err.429");
  } else {
    message = L10n::t("ai.err.server");
  }
  return AiError{std::move(message), statusCode, serviceCode(headers)};
}

}  // namespace tolv::core
