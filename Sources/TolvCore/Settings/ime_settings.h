#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/ui_language.h"
#include "TolvCore/Settings/candidate_policy.h"
#include "TolvCore/Settings/published_client_config_store.h"
#include "TolvCore/Settings/recall_flags.h"
#include "TolvCore/Settings/session_settings.h"
#include "TolvCore/Settings/settings_keys.h"

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::core {

// The user's settings, shared by the input-method server and the settings
// application through the user defaults. Nothing is cached: every read goes to
// the defaults again, so each process sees the other's writes at its next
// read. Every write through `write` marks its key touched and, when the object
// broadcasts, posts `didChangeNotification` on the local notification centre,
// synchronously on the writing thread, with {"key": key} ("*" after a reset or
// a restore). Reads never fail: missing, mistyped or unknown values read as
// their fallback.
class ImeSettings {
 public:
  using Key = SettingsKey;
  using Value = nlohmann::json;
  // A settings backup: key → string, integer, double, Boolean or string list.
  using Payload = nlohmann::json;

  struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };

  static constexpr std::string_view didChangeNotification = "cn.sarvelun.inputmethod.TolvType.settingsDidChange";
  // The store's own record: every key written through it since the last reset.
  static constexpr std::string_view touchedKeysKey = "settings.touchedKeys";
  static constexpr std::array<std::int64_t, 3> clipboardLimitChoices{20, 50, 100};

  // The process's settings over the standard defaults, broadcasting; made once.
  static std::shared_ptr<ImeSettings> shared();

  // Creates the client-configuration store over the same defaults, registers
  // the factory defaults and moves values left under former key names.
  // `center` defaults to the process's local centre.
  ImeSettings(std::shared_ptr<platform::UserDefaults> defaults, bool broadcasts,
              platform::NotificationCenter* center = nullptr);
  ImeSettings(const ImeSettings&) = delete;
  ImeSettings& operator=(const ImeSettings&) = delete;

  platform::UserDefaults& defaults() const { return *defaults_; }
  bool broadcasts() const { return broadcasts_; }
  // The centre the change notifications go to.
  platform::NotificationCenter& notificationCenter() const { return *center_; }
  // The configuration the service published, kept in these defaults.
  PublishedClientConfigStore& clientConfig() const { return *clientConfig_; }

  // The one write path: stores `value` (none removes the stored value, so the
  // factory default reads again), marks the key touched, notifies.
  void write(std::string_view key, const std::optional<Value>& value);
  // Adds `key` to the touched keys, under the defaults' file lock.
  void markTouched(std::string_view key);
  std::vector<std::string> touchedKeys() const;
  // Clears every owned key and the touched keys; notifies "*".
  void resetToDefaults();

  static std::span<const std::string_view> ownedKeys() { return settingsOwnedKeys(); }
  static std::span<const std::string_view> backupKeys() { return settingsBackupKeys(); }

  // Generic properties of the plain keys.
  bool get(BoolKey key) const;
  void set(BoolKey key, bool value);
  std::int64_t get(IntKey key) const;
  void set(IntKey key, std::int64_t value);
  double get(DoubleKey key) const;
  void set(DoubleKey key, double value);
  std::string get(StringKey key) const;
  void set(StringKey key, std::string_view value);
  std::vector<std::string> get(StringListKey key) const;
  void set(StringListKey key, const std::vector<std::string>& value);
  template <class E>
  E get(EnumKey<E> key) const {
    return fromRawValue<E>(stringOrEmpty(key.key)).value_or(key.fallback);
  }
  template <class E>
  void set(EnumKey<E> key, E value) {
    write(key.key, Value(std::string(rawValue(value))));
  }

  // Composite properties.
  // Only a language the edition offers, never latin; otherwise the edition's
  // first language. The setter skips latin, refused and unchanged languages.
  Language inputLanguage() const;
  void setInputLanguage(Language language);
  // Only a choice of the edition; otherwise system.
  UiLanguage uiLanguage() const;
  void setUiLanguage(UiLanguage language);
  CandidateTextScale candidateTextScale() const;
  // Also removes the explicit font size, without touching or notifying.
  void setCandidateTextScale(CandidateTextScale scale);
  // 12…32; without a stored number the text scale's size (15, 18, 21, 23).
  std::int64_t candidateFontSize() const;
  void setCandidateFontSize(std::int64_t points);
  RecallFlags recallFlags() const;
  std::uint32_t zhFuzzyMask() const;
  void setZhFuzzyMask(std::uint32_t mask);
  // Only an absolute https URL, trimmed; anything else reads the built-in
  // origin and is stored as the empty text.
  std::string apiBaseURL() const;
  void setApiBaseURL(std::string_view url);
  // Only a user's own absolute https feed; a blank value or either built-in
  // feed reads the current edition's feed.
  std::string updateFeedURL() const;
  void setUpdateFeedURL(std::string_view url);
  static std::string defaultAPIBaseURL();
  static std::string fullFeedURL();
  static std::string mongolianFeedURL();
  static std::string defaultFeedURL();
  std::string voiceLanguage() const;
  void setVoiceLanguage(std::string_view language);
  // One of clipboardLimitChoices; anything else is 20.
  std::int64_t clipboardLimit() const;
  void setClipboardLimit(std::int64_t limit);
  std::vector<std::string> latinAutoApps() const;
  // Trims spaces and tabs, drops empty and repeated entries, sorts.
  void setLatinAutoApps(const std::vector<std::string>& bundleIdentifiers);
  std::optional<bool> rememberedLatinMode(std::string_view bundleIdentifier) const;
  // Stored directly: no touch, no notification.
  void rememberLatinMode(bool latin, std::string_view bundleIdentifier);
  // The stored codes reduced to the edition's languages, in the edition's order.
  std::vector<std::string> offlineAiLanguages() const;
  void setOfflineAiLanguages(const std::vector<std::string>& codes);
  std::vector<Language> backedUpLanguages() const;
  void setBackedUpLanguages(const std::vector<Language>& languages);
  std::set<std::string> phrasePresetsSeeded() const;
  void setPhrasePresetsSeeded(const std::set<std::string>& presets);
  // Window positions, stored directly: no touch, no notification.
  std::optional<Point> statusBarOrigin() const;
  void setStatusBarOrigin(const std::optional<Point>& origin);
  std::optional<Rect> translateWindowFrame() const;
  void setTranslateWindowFrame(const std::optional<Rect>& frame);

  // Hot keys: each key setting reads and writes through its sanitizer.
  std::string get(HotkeyKey key) const;
  void set(HotkeyKey key, std::optional<std::string_view> value);
  std::string hotkeyAiKey() const;
  void setHotkeyAiKey(std::optional<std::string_view> key);
  std::string hotkeyZhTradKey() const;
  void setHotkeyZhTradKey(std::optional<std::string_view> key);
  std::string hotkeyFullwidthKey() const;
  void setHotkeyFullwidthKey(std::optional<std::string_view> key);
  std::string hotkeyZhPunctKey() const;
  void setHotkeyZhPunctKey(std::optional<std::string_view> key);
  std::string hotkeyTranslateKey() const;
  void setHotkeyTranslateKey(std::optional<std::string_view> key);
  // ".", ",", "/", ";" and "'".
  static const std::set<std::string, std::less<>>& hotkeyPunctuationKeys();
  // The trimmed (spaces and tabs), lower-cased text when it is one letter
  // a to z, else `fallback` unchanged.
  static std::string sanitizeHotkeyLetter(std::optional<std::string_view> raw, std::string_view fallback);
  // As the letter rule, also accepting the hot-key punctuation keys.
  static std::string sanitizeHotkeyKey(std::optional<std::string_view> raw, std::string_view fallback);

  // Backup: the touched backup keys with their current values.
  Payload backupPayload() const;
  // Writes the backup keys of `payload`, touching each; notifies "*" once.
  void restoreBackupPayload(const Payload& payload);
  void markBackedUp(Language language);
  void unmarkBackedUp(Language language);

  // The session's switches for `language`, read now.
  SessionSettings snapshot(Language language) const;
  // The engine policy, the same for every language.
  CandidatePolicy candidatePolicy(Language language) const;

  // Factory defaults in their stored form, as registered.
  static platform::UserDefaults::Dictionary factoryDefaults();

 private:
  void registerFactoryDefaults();
  void migrateRenamedKeys();
  void notify(std::string_view key);
  // Runs a read-modify-write of shared keys under the defaults' file lock.
  void underFileLock(const std::function<void()>& body) const;
  std::set<std::string> touchedKeySet() const;
  void storeTouchedKeys(const std::set<std::string>& keys);
  void storeDirectly(std::string_view key, const std::optional<Value>& value);
  std::string stringOrEmpty(std::string_view key) const;

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<PublishedClientConfigStore> clientConfig_;
  bool broadcasts_;
  platform::NotificationCenter* center_;
};

}  // namespace tolv::core
