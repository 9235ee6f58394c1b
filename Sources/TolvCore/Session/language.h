#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Foundation/raw_values.h"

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

}  // namespace tolv::core
