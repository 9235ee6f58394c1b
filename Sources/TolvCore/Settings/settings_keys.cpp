/*
 * Expands the settings list into one compile-time table and derives two key lists from it, one in
 * table order and one in backup order. Each typed key passes through a settingRow overload, which
 * flattens it to the common row type. Static assertions check the table's totals, unique keys and
 * backup places, on which the two lists rely. Three functions hand out spans over these arrays,
 * which live as long as the program.
 */
#include "TolvCore/Settings/settings_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tolv::core {
namespace {

constexpr SettingRow settingRow(BoolKey key, OnReset onReset, int backupPlace) {
  // The test asks whether a default is present, not whether it is true: learning.incognito holds
  // false and registers boolean(false), while onboarding_done holds nullopt and registers none.
  const auto factory = key.factory ? FactoryDefault::boolean(*key.factory) : FactoryDefault::none();
  return {key.key, StoredForm::boolean, factory, onReset, backupPlace};
}

constexpr SettingRow settingRow(IntKey key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::integer, FactoryDefault::integer(key.factory), onReset, backupPlace};
}

constexpr SettingRow settingRow(DoubleKey key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::real, FactoryDefault::real(key.factory), onReset, backupPlace};
}

constexpr SettingRow settingRow(StringKey key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::string, FactoryDefault::string(key.factory), onReset, backupPlace};
}

constexpr SettingRow settingRow(StringListKey key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::stringList, key.factory, onReset, backupPlace};
}

template <class E>
constexpr SettingRow settingRow(EnumKey<E> key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::string, FactoryDefault::string(rawValue(key.fallback)), onReset, backupPlace};
}

template <class E>
constexpr SettingRow settingRow(CompositeEnumKey<E> key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::string, FactoryDefault::string(rawValue(key.fallback)), onReset, backupPlace};
}

constexpr SettingRow settingRow(CompositeKey key, OnReset onReset, int backupPlace) {
  return {key.key, key.form, key.factory, onReset, backupPlace};
}

constexpr SettingRow settingRow(HotkeyKey key, OnReset onReset, int backupPlace) {
  return {key.key, StoredForm::string, FactoryDefault::string(key.fallback), onReset, backupPlace};
}

// The static type of each SettingsKey member picks the settingRow overload, so a key type without
// an overload fails to compile.
constexpr auto kTable = std::to_array<SettingRow>({
#define TOLV_SETTING_ROW(property, typedKey, onReset, backupPlace) \
  settingRow(SettingsKey::property, onReset, backupPlace),
    TOLV_SETTINGS(TOLV_SETTING_ROW)
#undef TOLV_SETTING_ROW
});

constexpr std::size_t countRows(bool (*matches)(const SettingRow&)) {
  return static_cast<std::size_t>(std::count_if(kTable.begin(), kTable.end(), matches));
}

constexpr bool isOwned(const SettingRow& row) { return row.onReset == OnReset::kClear; }
constexpr bool isBackedUp(const SettingRow& row) { return row.backupPlace != kNoBackup; }
constexpr bool hasFactoryDefault(const SettingRow& row) {
  return row.factory.kind != FactoryDefault::Kind::none;
}

constexpr bool keysAreUnique() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kTable.size(); ++j) {
      if (kTable[i].key == kTable[j].key) return false;
    }
  }
  return true;
}

// The backup list is ordered: every place from 0 to its length - 1 is taken
// by exactly one row.
constexpr bool backupPlacesAreEachTakenOnce() {
  // With 69 backed-up rows and one taker for each of the places 0 to 68, no row is left to hold a
  // place outside that range. That keeps the indexing in kBackupKeys within its array.
  const auto count = static_cast<int>(countRows(isBackedUp));
  for (int place = 0; place < count; ++place) {
    const auto takers = std::count_if(kTable.begin(), kTable.end(),
                                      [place](const SettingRow& row) { return row.backupPlace == place; });
    if (takers != 1) return false;
  }
  return true;
}

constexpr bool storedFormsMatchFactoryDefaults() {
  return std::all_of(kTable.begin(), kTable.end(), [](const SettingRow& row) {
    // Rows without a default are let through first, since form() returns nullopt for them, which
    // equals no stored form.
    return !hasFactoryDefault(row) || row.factory.form() == row.form;
  });
}

// The totals are written out by hand, so adding a row means changing the ones it affects: a
// cleared, backed-up setting with a default raises 97, 90, 82 and 69 by one each.
static_assert(kTable.size() == 97, "every setting has one row");
static_assert(keysAreUnique(), "a key string names one setting");
static_assert(countRows(hasFactoryDefault) == 90, "seven settings register no factory default");
static_assert(countRows(isOwned) == 82, "a reset clears 82 settings and keeps the other 15");
static_assert(countRows(isBackedUp) == 69, "a backup carries 69 settings");
static_assert(backupPlacesAreEachTakenOnce(), "the backup places run from 0 without gaps or repeats");
static_assert(storedFormsMatchFactoryDefaults(), "a factory default has its key's stored form");

constexpr auto kOwnedKeys = [] {
  std::array<std::string_view, countRows(isOwned)> keys{};
  std::size_t next = 0;
  for (const auto& row : kTable) {
    if (isOwned(row)) keys[next++] = row.key;
  }
  return keys;
}();

constexpr auto kBackupKeys = [] {
  std::array<std::string_view, countRows(isBackedUp)> keys{};
  for (const auto& row : kTable) {
    // The place, not the table order, chooses the slot: commit.autoSpaceMixed sits among the
    // typing aids but lands at index 1, right after learning.enabled.
    if (isBackedUp(row)) keys[static_cast<std::size_t>(row.backupPlace)] = row.key;
  }
  return keys;
}();

}  // namespace

std::span<const SettingRow> settingsTable() { return kTable; }

std::span<const std::string_view> settingsOwnedKeys() { return kOwnedKeys; }

std::span<const std::string_view> settingsBackupKeys() { return kBackupKeys; }

}  // namespace tolv::core
