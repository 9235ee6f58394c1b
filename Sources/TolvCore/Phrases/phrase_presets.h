#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "TolvCore/Phrases/phrase_store.h"

namespace tolv::core {

// Eight everyday phrases ("OK", "Thanks", "Good night" ...) for each input
// language, seeded once into a new user's phrase store. A preset's id is
// "preset:<code>:<position from 1>"; presets have no shortcut.
class PhrasePresets {
 public:
  // The presets of a language code in table order; empty for a code the
  // table lacks.
  static std::vector<PhraseStore::Preset> forLanguage(std::string_view code);
  static bool has(std::string_view code);

 private:
  struct LanguageTexts {
    std::string_view code;
    std::array<std::string_view, 8> texts;
  };
  static const std::array<LanguageTexts, 7> table;
};

}  // namespace tolv::core
