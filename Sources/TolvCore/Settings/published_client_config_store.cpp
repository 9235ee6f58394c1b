/*
 * Keeps one accepted configuration in memory and mirrors it in the user defaults. accept and
 * acceptParsed differ only in how they decode; both end in keep, which compares versions, writes
 * the defaults and then updates saved_. load goes the other way, at construction and on reload,
 * while snapshot answers from memory alone.
 */
#include "TolvCore/Settings/published_client_config_store.h"

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {

// load reads defaults_, so defaults_ must stay declared before saved_ in the class.
PublishedClientConfigStore::PublishedClientConfigStore(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)), saved_(load()) {}

std::optional<PublishedClientConfigStore::Saved> PublishedClientConfigStore::load() const {
  const auto text = defaults_->string(defaultsKey);
  if (!text) return std::nullopt;
  // With exceptions off, broken text gives a discarded value, which is not an object and so is
  // caught by the next test.
  const auto record = nlohmann::json::parse(*text, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto origin = record.find("origin");
  const auto config = record.find("config");
  if (origin == record.end() || !origin->is_string() || config == record.end()) return std::nullopt;
  // A stored record passes the same validation as a fresh reply.
  auto decoded = PublishedClientConfig::decode(*config);
  if (!std::holds_alternative<PublishedClientConfig>(decoded)) return std::nullopt;
  return Saved{origin->get<std::string>(), std::get<PublishedClientConfig>(decoded)};
}

void PublishedClientConfigStore::reload() {
  auto saved = load();
  std::lock_guard guard(lock_);
  // Replaces the record even when load found none, so a stored record that has gone or become
  // invalid empties the store.
  saved_ = std::move(saved);
}

std::optional<PublishedClientConfig> PublishedClientConfigStore::snapshot(std::string_view origin) const {
  std::lock_guard guard(lock_);
  if (!saved_ || saved_->origin != trimmingSuffixSlash(origin)) return std::nullopt;
  return saved_->config;
}

std::variant<bool, ClientConfigError> PublishedClientConfigStore::accept(std::string_view reply,
                                                                         std::string_view origin) {
  return keep(PublishedClientConfig::decode(reply), origin);
}

std::variant<bool, ClientConfigError> PublishedClientConfigStore::acceptParsed(const nlohmann::json& reply,
                                                                               std::string_view origin) {
  return keep(PublishedClientConfig::decode(reply), origin);
}

std::variant<bool, ClientConfigError> PublishedClientConfigStore::keep(
    const std::variant<PublishedClientConfig, ClientConfigError>& decoded, std::string_view origin) {
  if (const auto* error = std::get_if<ClientConfigError>(&decoded)) return *error;
  const auto config = std::get<PublishedClientConfig>(decoded);
  // The origin is stored without its trailing slash, and snapshot trims its argument the same way,
  // so both spellings match.
  const std::string trimmed(trimmingSuffixSlash(origin));

  // Held across the comparison, the write and the update, so that two replies arriving together
  // cannot both pass against the same old version.
  std::lock_guard guard(lock_);
  // With version 5 saved, 4 and 5 from the same origin return false and 6 goes on. Another origin
  // skips the comparison, so its version 1 replaces 5.
  if (saved_ && saved_->origin == trimmed && saved_->config.configVersion >= config.configVersion)
    return false;
  std::string text;
  try {
    // dump throws when a string is not valid UTF-8, which the origin could be.
    text = nlohmann::json{{"origin", trimmed}, {"config", config.toJson()}}.dump();
  } catch (const nlohmann::json::exception& error) {
    return ClientConfigError{ClientConfigError::Kind::encoding, error.what()};
  }
  // Memory follows only what the defaults hold, so a refused write is not
  // reported as a stored configuration.
  if (!defaults_->set(defaultsKey, nlohmann::json(text))) {
    return ClientConfigError{ClientConfigError::Kind::storing,
                             "cannot store the client configuration in " + defaults_->file().string()};
  }
  saved_ = Saved{trimmed, config};
  return true;
}

}  // namespace tolv::core
