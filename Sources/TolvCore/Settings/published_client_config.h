#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace tolv::core {

// Why a client configuration was refused or not kept.
struct ClientConfigError {
  enum class Kind {
    invalidConfig,  // a schema other than 1, or a negative version
    decoding,       // not a JSON object, or "schema"/"config_version" missing or not an integer
    encoding,       // the record could not be written as JSON
    storing,        // the user defaults refused the write
  };
  Kind kind = Kind::invalidConfig;
  std::string message;

  friend bool operator==(const ClientConfigError&, const ClientConfigError&) = default;
};

// The small configuration document the service publishes for its clients.
struct PublishedClientConfig {
  static constexpr std::int64_t currentSchema = 1;

  std::int64_t schema = currentSchema;
  std::int64_t configVersion = 0;

  // Reads and validates a reply: a JSON object whose "schema" is 1 and whose
  // "config_version" is 0 or more, both JSON integers. Other members are
  // ignored.
  static std::variant<PublishedClientConfig, ClientConfigError> decode(std::string_view json);
  static std::variant<PublishedClientConfig, ClientConfigError> decode(const nlohmann::json& object);
  // {"config_version": …, "schema": …}
  nlohmann::json toJson() const;

  friend bool operator==(const PublishedClientConfig&, const PublishedClientConfig&) = default;
};

}  // namespace tolv::core
