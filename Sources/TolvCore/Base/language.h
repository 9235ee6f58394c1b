#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The input languages.
enum class Language { bo, mvf, mnCyrl, ug, kkArab, zh, latin };

template <>
struct RawValues<Language> {
  static constexpr std::array<std::pair<Language, std::string_view>, 7> rows{{
      {Language::bo, "bo"},
      {Language::mvf, "mvf"},
      {Language::mnCyrl, "mn_cyrl"},
      {Language::ug, "ug"},
      {Language::kkArab, "kk_arab"},
      {Language::zh, "zh"},
      {Language::latin, "latin"},
  }};
};

// Whether the user model folds the case of its keys: Cyrillic Mongolian only.
constexpr bool keyCasefold(Language language) { return language == Language::mnCyrl; }

// The language of `code`: exactly one of the seven codes, case-sensitive.
constexpr std::optional<Language> languageFrom(std::string_view code) { return fromRawValue<Language>(code); }
constexpr std::string_view languageCode(Language language) { return rawValue(language); }

// The language's name in its own script.
std::string_view nativeName(Language language);
// Its fixed Chinese name.
std::string_view chineseName(Language language);
// The few letters that name it where room is short: the status bar's mode
// button, the desktop's top bar ("中", "MO", ..., "En" for Latin).
std::string_view shortLabel(Language language);
// Its name in the current interface language.
std::string displayName(Language language);
// Its name in English, as the desktops' lists show it beside its own.
std::string englishName(Language language);
// BCP 47 tag of the text it produces.
std::string_view intendedLanguage(Language language);
std::optional<std::string_view> bundledFontFile(Language language);
std::span<const std::string_view> bundledSupplementFontFiles(Language language);

constexpr bool isVertical(Language language) { return language == Language::mvf; }
constexpr bool isRTL(Language language) { return language == Language::ug || language == Language::kkArab; }
constexpr bool hasEngine(Language language) { return language != Language::latin; }
constexpr CommitMode defaultCommitMode(Language language) {
  return language == Language::latin ? CommitMode::direct : CommitMode::intercept;
}

// The languages offered to the user, in the current edition's order; never latin.
std::span<const Language> languageDisplayOrder();

}  // namespace tolv::core
