/*
 * Finds a language's row by exact comparison of its code and turns it into the (id, text) pairs
 * that `PhraseStore::seedPresets` takes.
 */
#include "TolvCore/Phrases/phrase_presets.h"

#include <algorithm>
#include <string>

namespace tolv::core {

std::vector<PhraseStore::Preset> PhrasePresets::forLanguage(std::string_view code) {
  const auto row =
      std::find_if(table.begin(), table.end(), [&](const LanguageTexts& r) { return r.code == code; });
  if (row == table.end()) return {};
  std::vector<PhraseStore::Preset> presets;
  for (std::size_t i = 0; i < row->texts.size(); ++i) {
    // `seedPresets` skips ids already stored, so reordering a row's texts would leave old texts
    // stored under ids now meaning others.
    auto id = std::string(PhraseStore::presetIdPrefix) + std::string(code) + ":" + std::to_string(i + 1);
    presets.emplace_back(std::move(id), std::string(row->texts[i]));
  }
  return presets;
}

bool PhrasePresets::has(std::string_view code) {
  return std::any_of(table.begin(), table.end(), [&](const LanguageTexts& r) { return r.code == code; });
}

}  // namespace tolv::core
