#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The product edition, fixed by the bundle information key "TolvEdition": the
// full edition offers every input language, the Mongolian edition only
// traditional Mongolian, Cyrillic Mongolian and Chinese.
class TolvEdition {
 public:
  enum Value : std::uint8_t { full, mongolian };

  constexpr TolvEdition(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // The edition of the process's bundle, read on every call: "mongolian" gives
  // mongolian, anything else (missing, not a text, another text) full.
  static TolvEdition current();

  // The input languages offered, in display order.
  std::span<const Language> languages() const;
  // Codes of every family (input, interface, translation, speech dialects)
  // that the edition leaves out.
  std::span<const std::string_view> excludedCodes() const;
  // False when `code` is one of the excluded codes (exact comparison).
  bool offers(std::string_view code) const;

 private:
  Value value_;
};

template <>
struct RawValues<TolvEdition> {
  static constexpr std::array<std::pair<TolvEdition, std::string_view>, 2> rows{{
      {TolvEdition::full, "full"},
      {TolvEdition::mongolian, "mongolian"},
  }};
};

}  // namespace tolv::core
