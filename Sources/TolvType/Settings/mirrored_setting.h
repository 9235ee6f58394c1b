#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Settings/settings_keys.h"

namespace tolv::app {

// How the settings model keeps a plain setting, by the kind of its typed key:
// the value type, the value before the first reload (the key's fallback), and
// the store's read and write. Keys with a property of their own in the store
// have no specialisation and are mirrored by name.
template <class K>
struct MirroredSetting;

template <>
struct MirroredSetting<core::BoolKey> {
  using Value = bool;
  static Value atCreation(core::BoolKey key) { return key.factory.value_or(false); }
  static Value read(const core::ImeSettings& s, core::BoolKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::BoolKey key, Value value) { s.set(key, value); }
};

template <>
struct MirroredSetting<core::IntKey> {
  using Value = std::int64_t;
  static Value atCreation(core::IntKey key) { return key.factory; }
  static Value read(const core::ImeSettings& s, core::IntKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::IntKey key, Value value) { s.set(key, value); }
};

template <>
struct MirroredSetting<core::DoubleKey> {
  using Value = double;
  static Value atCreation(core::DoubleKey key) { return key.factory; }
  static Value read(const core::ImeSettings& s, core::DoubleKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::DoubleKey key, Value value) { s.set(key, value); }
};

template <>
struct MirroredSetting<core::StringKey> {
  using Value = std::string;
  static Value atCreation(core::StringKey key) { return std::string(key.factory); }
  static Value read(const core::ImeSettings& s, core::StringKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::StringKey key, const Value& value) { s.set(key, value); }
};

template <>
struct MirroredSetting<core::StringListKey> {
  using Value = std::vector<std::string>;
  static Value atCreation(core::StringListKey) { return {}; }
  static Value read(const core::ImeSettings& s, core::StringListKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::StringListKey key, const Value& value) { s.set(key, value); }
};

template <class E>
struct MirroredSetting<core::EnumKey<E>> {
  using Value = E;
  static Value atCreation(core::EnumKey<E> key) { return key.fallback; }
  static Value read(const core::ImeSettings& s, core::EnumKey<E> key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::EnumKey<E> key, Value value) { s.set(key, value); }
};

template <>
struct MirroredSetting<core::HotkeyKey> {
  using Value = std::string;
  static Value atCreation(core::HotkeyKey key) { return std::string(key.fallback); }
  static Value read(const core::ImeSettings& s, core::HotkeyKey key) { return s.get(key); }
  static void write(core::ImeSettings& s, core::HotkeyKey key, const Value& value) { s.set(key, value); }
};

// Whether the model mirrors a key through its typed key.
template <class K>
concept PlainSetting = requires {
  typename MirroredSetting<std::remove_cvref_t<K>>::Value;
};

}  // namespace tolv::app
