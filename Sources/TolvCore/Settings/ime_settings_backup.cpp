#include <algorithm>

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

bool isStringList(const nlohmann::json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& e) { return e.is_string(); });
}

bool isPayloadValue(const nlohmann::json& value) {
  return value.is_string() || value.is_boolean() || value.is_number() || isStringList(value);
}

bool isBackupKey(std::string_view key) {
  const auto keys = ImeSettings::backupKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

ImeSettings::Payload ImeSettings::backupPayload() const {
  const auto touched = touchedKeySet();
  auto payload = Payload::object();
  for (const auto key : backupKeys()) {
    if (!touched.contains(std::string(key))) continue;
    const auto value = defaults_->object(key);
    if (value && isPayloadValue(*value)) payload[std::string(key)] = *value;
  }
  return payload;
}

void ImeSettings::restoreBackupPayload(const Payload& payload) {
  if (payload.is_object()) {
    const auto scale = payload.find(std::string(Key::candidateTextScale.key));
    if (!payload.contains(std::string(Key::candidateFontSize.key)) && scale != payload.end() &&
        scale->is_string() && fromRawValue<CandidateTextScale>(scale->get_ref<const std::string&>())) {
      storeDirectly(Key::candidateFontSize.key, std::nullopt);
    }
    for (const auto& [key, value] : payload.items()) {
      if (!isBackupKey(key) || !isPayloadValue(value)) continue;
      storeDirectly(key, value);
      markTouched(key);
    }
  }
  notify("*");
}

void ImeSettings::markBackedUp(Language language) {
  auto languages = backedUpLanguages();
  if (std::find(languages.begin(), languages.end(), language) != languages.end()) return;
  languages.push_back(language);
  setBackedUpLanguages(languages);
}

void ImeSettings::unmarkBackedUp(Language language) {
  auto languages = backedUpLanguages();
  std::erase(languages, language);
  setBackedUpLanguages(languages);
}

}  // namespace tolv::core
