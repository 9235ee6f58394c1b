/*
 * Maps the settings enumerations to the texts and numbers that belong to them: scale factors,
 * Chinese names, text keys, file names and model names. Most text keys are a fixed prefix plus the
 * enumerator's raw value, and the displayName functions pass such a key to L10n::t. Renaming a raw
 * value therefore also changes the keys built from it.
 */
#include "TolvCore/Settings/settings_enumerations.h"

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

// Works for enumerations with a RawValues table: "apptheme." with AppTheme::paper gives
// "apptheme.paper".
template <class E>
std::string prefixed(std::string_view prefix, E value) {
  return std::string(prefix) + std::string(rawValue(value));
}

}  // namespace

// Relative to medium: a 20-point text becomes 17 at small and 26 at xlarge.
double factor(CandidateTextScale scale) {
  switch (scale) {
    case CandidateTextScale::small:
      return 0.85;
    case CandidateTextScale::medium:
      return 1.0;
    case CandidateTextScale::large:
      return 1.15;
    case CandidateTextScale::xlarge:
      return 1.3;
  }
  // Reached only by a value outside the enumerators, for instance from a cast, which then counts
  // as medium. Without a default label, compilers can warn when a new enumerator has no case.
  return 1.0;
}

std::string_view chineseName(CandidateTextScale scale) {
  switch (scale) {
    case CandidateTextScale::small:
      return "小";
    case CandidateTextScale::medium:
      return "标准";
    case CandidateTextScale::large:
      return "大";
    case CandidateTextScale::xlarge:
      return "特大";
  }
  // A value outside the enumerators gives an empty view, as in the other name switches here.
  return {};
}

std::string_view chineseName(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::system:
      return "跟随系统";
    case AppearanceMode::light:
      return "浅色";
    case AppearanceMode::dark:
      return "深色";
  }
  return {};
}

std::string displayName(AppearanceMode mode) { return L10n::t(prefixed("appearance.", mode)); }

std::string l10nKey(CandidateLayout layout) { return prefixed("candidate.layout.", layout); }

std::string displayName(CandidateLayout layout) { return L10n::t(l10nKey(layout)); }

std::string l10nKey(CandidateWindow window) { return prefixed("candidate.place.", window); }

std::string l10nKey(AppTheme theme) { return prefixed("apptheme.", theme); }

std::string l10nKey(Backdrop backdrop) { return prefixed("backdrop.", backdrop); }

std::string_view chineseName(BoKeyboardVariant variant) {
  switch (variant) {
    case BoKeyboardVariant::monlam:
      return "Monlam";
    case BoKeyboardVariant::sambhota:
      return "班智达 Sambhota";
    case BoKeyboardVariant::microsoft:
      return "微软藏文";
  }
  return {};
}

std::string displayName(BoKeyboardVariant variant) { return L10n::t(prefixed("boVariant.", variant)); }

// Written out because monlam has no suffix: its base is plain "bo", while the others add their raw
// value.
std::string_view layoutFileBase(BoKeyboardVariant variant) {
  switch (variant) {
    case BoKeyboardVariant::monlam:
      return "bo";
    case BoKeyboardVariant::sambhota:
      return "bo_sambhota";
    case BoKeyboardVariant::microsoft:
      return "bo_microsoft";
  }
  return {};
}

// Uses the two-letter code, not the case name: amdo gives "tibetanDialect.ad".
std::string l10nKey(TibetanDialect dialect) { return prefixed("tibetanDialect.", dialect); }

std::string displayName(TibetanDialect dialect) { return L10n::t(l10nKey(dialect)); }

// kham gives "tib_kb", so the dialect codes are part of the model names as well as of the stored
// setting.
std::string asrModel(TibetanDialect dialect) { return prefixed("tib_", dialect); }

// Does not use prefixed, which would give "input.spaceSelect.auto" for smart, since its raw value
// is "auto".
std::string l10nKey(SpaceSelectMode mode) {
  switch (mode) {
    case SpaceSelectMode::smart:
      return "input.spaceSelect.smart";
    case SpaceSelectMode::on:
      return "input.spaceSelect.on";
    case SpaceSelectMode::off:
      return "input.spaceSelect.off";
  }
  return {};
}

std::string displayName(SpaceSelectMode mode) { return L10n::t(l10nKey(mode)); }

}  // namespace tolv::core
