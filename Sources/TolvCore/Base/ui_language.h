#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The request header that names the interface language of every request to
// the service: the table column of the current interface language.
inline constexpr std::string_view uiLanguageHeader = "X-Tolv-UI-Language";

// The languages of the user interface. `system` is a setting, never the
// current language: applying it resolves the system's preferred languages.
class UiLanguage {
 public:
  enum Value : std::uint8_t { system, zh, en, bo, mnCyrl, ug, kkArab };

  constexpr UiLanguage(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // The column of the localisation table: "zh" for system.
  std::string_view tableKey() const;
  // The fixed native name; for system the text of "ui.language.system" in the
  // current interface language.
  std::string displayName() const;
  bool isRTL() const { return value_ == ug || value_ == kkArab; }

  // The interface languages the product edition offers, in order.
  static std::vector<UiLanguage> choices();
  // The first preferred language tag that names an interface language decides
  // (prefixes bo, ug, kk, mn, zh, en; "mn" with the traditional script gives
  // zh); an excluded language gives zh, as does a list with no match.
  static UiLanguage resolveSystem(std::span<const std::string> preferredTags);

 private:
  Value value_;
};

template <>
struct RawValues<UiLanguage> {
  static constexpr std::array<std::pair<UiLanguage, std::string_view>, 7> rows{{
      {UiLanguage::system, "system"},
      {UiLanguage::zh, "zh"},
      {UiLanguage::en, "en"},
      {UiLanguage::bo, "bo"},
      {UiLanguage::mnCyrl, "mn_cyrl"},
      {UiLanguage::ug, "ug"},
      {UiLanguage::kkArab, "kk_arab"},
  }};
};

}  // namespace tolv::core
