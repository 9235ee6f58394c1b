/*
 * Turns the JSON text or parsed object of a client configuration into a checked
 * PublishedClientConfig, and back. The text overload only parses and then hands over to the object
 * overload, so both apply the same checks. Problems come back as a ClientConfigError value in the
 * variant.
 */
#include "TolvCore/Settings/published_client_config.h"

#include <limits>

#include "TolvCore/Base/bounded_json.h"

namespace tolv::core {
namespace {

using Kind = ClientConfigError::Kind;

// A required signed 64-bit member; a real number, even an integral one, is
// refused like any other mistyped value.
std::variant<std::int64_t, ClientConfigError> integerMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return ClientConfigError{Kind::decoding, std::string("missing \"") + name + "\""};
  // is_number_integer is also true for unsigned numbers, so the second test leaves the signed ones
  // here. The parser keeps a non-negative literal such as 5 as unsigned, which goes to the next
  // branch.
  if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
  // The limit is compared as unsigned, before the cast: 9223372036854775807 passes, and one more
  // is refused instead of turning negative.
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(it->get<std::uint64_t>());
  }
  return ClientConfigError{Kind::decoding, std::string("\"") + name + "\" is not a 64-bit integer"};
}

}  // namespace

std::variant<PublishedClientConfig, ClientConfigError> PublishedClientConfig::decode(std::string_view json) {
  const auto parsed = parseBoundedJson(json);
  if (parsed.is_discarded()) return ClientConfigError{Kind::decoding, "the client configuration is not JSON"};
  return decode(parsed);
}

std::variant<PublishedClientConfig, ClientConfigError> PublishedClientConfig::decode(
    const nlohmann::json& object) {
  if (!object.is_object())
    return ClientConfigError{Kind::decoding, "the client configuration is not a JSON object"};
  // Members are checked in order, so when both are missing the message names "schema".
  const auto schema = integerMember(object, "schema");
  if (const auto* error = std::get_if<ClientConfigError>(&schema)) return *error;
  const auto version = integerMember(object, "config_version");
  if (const auto* error = std::get_if<ClientConfigError>(&version)) return *error;
  PublishedClientConfig config{std::get<std::int64_t>(schema), std::get<std::int64_t>(version)};
  // Schema 1 with version 0 passes. Schema 2 or version -1 is well-formed but refused, hence
  // invalidConfig and not decoding.
  if (config.schema != currentSchema || config.configVersion < 0) {
    return ClientConfigError{Kind::invalidConfig, "unsupported client configuration (schema " +
                                                      std::to_string(config.schema) + ", version " +
                                                      std::to_string(config.configVersion) + ")"};
  }
  return config;
}

nlohmann::json PublishedClientConfig::toJson() const {
  return nlohmann::json{{"schema", schema}, {"config_version", configVersion}};
}

}  // namespace tolv::core
