#pragma once

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace tolv::core::sync_json {

using Json = nlohmann::json;

// The member `key` of an object, or null when absent or not an object.
inline const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A member that is present, or a null value.
inline const Json& memberOrNull(const Json& object, const char* key) {
  static const Json null;
  const Json* value = member(object, key);
  return value != nullptr ? *value : null;
}

// The first of `keys` whose value is a string.
inline const std::string* firstString(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Json* value = member(object, key);
    if (value != nullptr && value->is_string()) return &value->get_ref<const std::string&>();
  }
  return nullptr;
}

inline std::string stringOr(const Json& object, std::initializer_list<const char*> keys) {
  const std::string* value = firstString(object, keys);
  return value != nullptr ? *value : std::string();
}

}  // namespace tolv::core::sync_json
