#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The size of the candidate text ("candidate.textScale").
enum class CandidateTextScale { small, medium, large, xlarge };
// Multiplier of the standard candidate size.
double factor(CandidateTextScale scale);
std::string_view chineseName(CandidateTextScale scale);

// Light or dark interface ("ui.appearance").
enum class AppearanceMode { system, light, dark };
std::string_view chineseName(AppearanceMode mode);
std::string displayName(AppearanceMode mode);

// The direction of the candidate list ("candidate_layout").
enum class CandidateLayout { horizontal, vertical };
std::string l10nKey(CandidateLayout layout);
std::string displayName(CandidateLayout layout);

// Where candidates show ("candidate_window"): the desktop's candidate panel
// on a Wayland session and TolvType's own window elsewhere (`automatic`),
// or the one the user chose. What a panel cannot draw (traditional
// Mongolian columns, skins) shows in the own window whatever the choice.
enum class CandidateWindow { automatic, desktopPanel, ownWindow };
std::string l10nKey(CandidateWindow window);

// The colour theme of the application's windows ("app_theme").
enum class AppTheme { minimal, paper, indigo, pine };
std::string l10nKey(AppTheme theme);

// The background picture of the interface ("backdrop").
enum class Backdrop { none, grassland, snowland, tianshan, desert, starry, aurora, mist, linen, tide, dusk, garden };
std::string l10nKey(Backdrop backdrop);

// The Tibetan keyboard layout ("bo.keyboardVariant").
enum class BoKeyboardVariant { monlam, sambhota, microsoft };
std::string_view chineseName(BoKeyboardVariant variant);
std::string displayName(BoKeyboardVariant variant);
// Base name of the keyboard-layout file, "<base>.json".
std::string_view layoutFileBase(BoKeyboardVariant variant);

// The spoken Tibetan dialect ("tibetan_dialect"); the codes are two letters.
enum class TibetanDialect { weizang, amdo, kham };
std::string l10nKey(TibetanDialect dialect);
std::string displayName(TibetanDialect dialect);
// The speech-recognition model of the dialect, "tib_<code>".
std::string asrModel(TibetanDialect dialect);

// What the space key does while candidates show ("space_select"). `smart` is
// stored as "auto" but its text key uses the case name.
enum class SpaceSelectMode { smart, on, off };
std::string l10nKey(SpaceSelectMode mode);
std::string displayName(SpaceSelectMode mode);

template <>
struct RawValues<CandidateTextScale> {
  static constexpr std::array<std::pair<CandidateTextScale, std::string_view>, 4> rows{{
      {CandidateTextScale::small, "small"},
      {CandidateTextScale::medium, "medium"},
      {CandidateTextScale::large, "large"},
      {CandidateTextScale::xlarge, "xlarge"},
  }};
};

template <>
struct RawValues<AppearanceMode> {
  static constexpr std::array<std::pair<AppearanceMode, std::string_view>, 3> rows{{
      {AppearanceMode::system, "system"},
      {AppearanceMode::light, "light"},
      {AppearanceMode::dark, "dark"},
  }};
};

template <>
struct RawValues<CandidateLayout> {
  static constexpr std::array<std::pair<CandidateLayout, std::string_view>, 2> rows{{
      {CandidateLayout::horizontal, "horizontal"},
      {CandidateLayout::vertical, "vertical"},
  }};
};

template <>
struct RawValues<CandidateWindow> {
  static constexpr std::array<std::pair<CandidateWindow, std::string_view>, 3> rows{{
      {CandidateWindow::automatic, "auto"},
      {CandidateWindow::desktopPanel, "desktop_panel"},
      {CandidateWindow::ownWindow, "own_window"},
  }};
};

template <>
struct RawValues<AppTheme> {
  static constexpr std::array<std::pair<AppTheme, std::string_view>, 4> rows{{
      {AppTheme::minimal, "minimal"},
      {AppTheme::paper, "paper"},
      {AppTheme::indigo, "indigo"},
      {AppTheme::pine, "pine"},
  }};
};

template <>
struct RawValues<Backdrop> {
  static constexpr std::array<std::pair<Backdrop, std::string_view>, 12> rows{{
      {Backdrop::none, "none"},
      {Backdrop::grassland, "grassland"},
      {Backdrop::snowland, "snowland"},
      {Backdrop::tianshan, "tianshan"},
      {Backdrop::desert, "desert"},
      {Backdrop::starry, "starry"},
      {Backdrop::aurora, "aurora"},
      {Backdrop::mist, "mist"},
      {Backdrop::linen, "linen"},
      {Backdrop::tide, "tide"},
      {Backdrop::dusk, "dusk"},
      {Backdrop::garden, "garden"},
  }};
};

template <>
struct RawValues<BoKeyboardVariant> {
  static constexpr std::array<std::pair<BoKeyboardVariant, std::string_view>, 3> rows{{
      {BoKeyboardVariant::monlam, "monlam"},
      {BoKeyboardVariant::sambhota, "sambhota"},
      {BoKeyboardVariant::microsoft, "microsoft"},
  }};
};

template <>
struct RawValues<TibetanDialect> {
  static constexpr std::array<std::pair<TibetanDialect, std::string_view>, 3> rows{{
      {TibetanDialect::weizang, "wz"},
      {TibetanDialect::amdo, "ad"},
      {TibetanDialect::kham, "kb"},
  }};
};

template <>
struct RawValues<SpaceSelectMode> {
  static constexpr std::array<std::pair<SpaceSelectMode, std::string_view>, 3> rows{{
      {SpaceSelectMode::smart, "auto"},
      {SpaceSelectMode::on, "on"},
      {SpaceSelectMode::off, "off"},
  }};
};

}  // namespace tolv::core
