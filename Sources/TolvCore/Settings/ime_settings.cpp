#include "TolvCore/Settings/ime_settings.h"

#include <algorithm>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core {
namespace {

// Values left under a former key name move to the current one at creation.
struct RenamedKey {
  std::string_view former;
  std::string_view current;
};
constexpr std::array kRenamedKeys{RenamedKey{"zh_slash_caesura", "zh_slash_comma"}};

platform::UserDefaults::Value factoryValue(const FactoryDefault& factory) {
  using Kind = FactoryDefault::Kind;
  switch (factory.kind) {
    case Kind::boolean:
      return factory.booleanValue;
    case Kind::integer:
      return factory.integerValue;
    case Kind::real:
      return factory.realValue;
    case Kind::string:
      return std::string(factory.stringValue);
    case Kind::emptyStringList:
      return platform::UserDefaults::Value::array();
    case Kind::builtInServiceOrigin:
      return ImeSettings::defaultAPIBaseURL();
    case Kind::editionFeedURL:
      return TolvEdition::current() == TolvEdition::mongolian ? ImeSettings::mongolianFeedURL()
                                                              : ImeSettings::fullFeedURL();
    case Kind::none:
      break;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<ImeSettings> ImeSettings::shared() {
  static const auto settings = std::make_shared<ImeSettings>(platform::UserDefaults::standard(), true);
  return settings;
}

ImeSettings::ImeSettings(std::shared_ptr<platform::UserDefaults> defaults, bool broadcasts,
                         platform::NotificationCenter* center)
    : defaults_(std::move(defaults)),
      clientConfig_(std::make_unique<PublishedClientConfigStore>(defaults_)),
      broadcasts_(broadcasts),
      center_(center != nullptr ? center : &platform::NotificationCenter::local()) {
  registerFactoryDefaults();
  migrateRenamedKeys();
}

platform::UserDefaults::Dictionary ImeSettings::factoryDefaults() {
  platform::UserDefaults::Dictionary values;
  for (const auto& row : settingsTable()) {
    if (row.factory.kind != FactoryDefault::Kind::none) values.emplace(row.key, factoryValue(row.factory));
  }
  return values;
}

void ImeSettings::registerFactoryDefaults() { defaults_->registerDefaults(factoryDefaults()); }

void ImeSettings::underFileLock(const std::function<void()>& body) const {
  // Without the lock the update still happens, only unguarded against
  // another process: losing the write would be worse.
  if (!defaults_->withFileLock(body)) body();
}

std::set<std::string> ImeSettings::touchedKeySet() const {
  const auto stored = defaults_->stringList(touchedKeysKey);
  if (!stored) return {};
  return {stored->begin(), stored->end()};
}

std::vector<std::string> ImeSettings::touchedKeys() const {
  const auto keys = touchedKeySet();
  return {keys.begin(), keys.end()};
}

void ImeSettings::storeTouchedKeys(const std::set<std::string>& keys) {
  // A std::set iterates in ascending byte order: the list is stored sorted.
  storeDirectly(touchedKeysKey, Value(std::vector<std::string>(keys.begin(), keys.end())));
}

void ImeSettings::storeDirectly(std::string_view key, const std::optional<Value>& value) {
  // A failed write leaves the previous value, which is what the next read
  // shows; the store has no caller to report it to.
  if (value) {
    (void)defaults_->set(key, *value);
  } else {
    (void)defaults_->remove(key);
  }
}

void ImeSettings::notify(std::string_view key) {
  if (!broadcasts_) return;
  center_->post(std::string(didChangeNotification), this, {{"key", std::string(key)}});
}

void ImeSettings::write(std::string_view key, const std::optional<Value>& value) {
  storeDirectly(key, value);
  markTouched(key);
  notify(key);
}

void ImeSettings::markTouched(std::string_view key) {
  underFileLock([&] {
    auto keys = touchedKeySet();
    if (keys.insert(std::string(key)).second) storeTouchedKeys(keys);
  });
}

void ImeSettings::migrateRenamedKeys() {
  // A store without a former key is left as it is: opening the settings
  // writes nothing, not even the lock file.
  const bool anyFormer = std::ranges::any_of(kRenamedKeys, [&](const RenamedKey& renamed) {
    return defaults_->storedObject(renamed.former).has_value();
  });
  if (!anyFormer) return;
  underFileLock([&] {
    auto touched = touchedKeySet();
    for (const auto& [former, current] : kRenamedKeys) {
      const auto value = defaults_->storedObject(former);
      if (!value) continue;
      if (!touched.contains(std::string(current))) {
        storeDirectly(current, *value);
        touched.insert(std::string(current));
      }
      storeDirectly(former, std::nullopt);
      touched.erase(std::string(former));
    }
    storeTouchedKeys(touched);
  });
}

void ImeSettings::resetToDefaults() {
  const auto owned = ownedKeys();
  std::vector<std::string> cleared{std::string(touchedKeysKey)};
  for (const auto& [key, value] : defaults_->dictionaryRepresentation()) {
    if (std::find(owned.begin(), owned.end(), key) != owned.end()) cleared.push_back(key);
  }
  (void)defaults_->remove(cleared);
  notify("*");
}

std::string ImeSettings::stringOrEmpty(std::string_view key) const { return defaults_->string(key).value_or(""); }

bool ImeSettings::get(BoolKey key) const { return defaults_->boolean(key.key); }

void ImeSettings::set(BoolKey key, bool value) { write(key.key, Value(value)); }

std::int64_t ImeSettings::get(IntKey key) const { return std::clamp(defaults_->integer(key.key), key.min, key.max); }

void ImeSettings::set(IntKey key, std::int64_t value) { write(key.key, Value(std::clamp(value, key.min, key.max))); }

double ImeSettings::get(DoubleKey key) const { return defaults_->real(key.key); }

void ImeSettings::set(DoubleKey key, double value) { write(key.key, Value(value)); }

std::string ImeSettings::get(StringKey key) const { return stringOrEmpty(key.key); }

void ImeSettings::set(StringKey key, std::string_view value) { write(key.key, Value(std::string(value))); }

std::vector<std::string> ImeSettings::get(StringListKey key) const {
  return defaults_->stringList(key.key).value_or(std::vector<std::string>());
}

void ImeSettings::set(StringListKey key, const std::vector<std::string>& value) { write(key.key, Value(value)); }

}  // namespace tolv::core
