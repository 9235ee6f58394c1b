#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "TolvCore/Settings/published_client_config.h"

namespace tolv::platform {
class UserDefaults;
}  // namespace tolv::platform

namespace tolv::core {

// The newest accepted client configuration, for one service origin at a time,
// kept in the user defaults as the JSON text
// {"config": {"config_version": …, "schema": 1}, "origin": "https://…"}.
// Safe to call from any thread.
class PublishedClientConfigStore {
 public:
  static constexpr std::string_view defaultsKey = "clientConfig.published";
  // The "key" of the settings-change notification that announces a newly
  // accepted configuration.
  static constexpr std::string_view changeKey = "client-config";

  // Loads the stored record; a missing, unreadable or invalid one leaves the
  // store empty (and is overwritten by the next accepted configuration).
  explicit PublishedClientConfigStore(std::shared_ptr<platform::UserDefaults> defaults);
  PublishedClientConfigStore(const PublishedClientConfigStore&) = delete;
  PublishedClientConfigStore& operator=(const PublishedClientConfigStore&) = delete;

  // The saved configuration when it was published by `origin` (trailing "/"
  // ignored); otherwise none.
  std::optional<PublishedClientConfig> snapshot(std::string_view origin) const;

  // Validates `reply` and stores it when it comes from another origin than the
  // saved one, or from the same origin with a strictly higher version. True
  // when the saved record changed, false when it was kept. On an error nothing
  // changes, neither in memory nor in the defaults.
  std::variant<bool, ClientConfigError> accept(std::string_view reply, std::string_view origin);
  // The same for a reply the service client has parsed already.
  std::variant<bool, ClientConfigError> acceptParsed(const nlohmann::json& reply, std::string_view origin);

  // Reads the stored record again, after another process announced a change.
  void reload();

 private:
  struct Saved {
    std::string origin;
    PublishedClientConfig config;
  };
  std::optional<Saved> load() const;
  std::variant<bool, ClientConfigError> keep(
      const std::variant<PublishedClientConfig, ClientConfigError>& decoded, std::string_view origin);

  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;  // guards saved_ and its write to the defaults
  std::optional<Saved> saved_;
};

}  // namespace tolv::core
