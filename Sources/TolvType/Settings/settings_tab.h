/*
 * Lists the settings pages and ties each to a string through the core's RawValues table, so a tab
 * can be named in text. The enumeration and the table have to change together.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::app {

// The pages of the settings window, in sidebar order.
enum class SettingsTab {
  welcome,
  input,
  languages,
  voice,
  translate,
  phrasesClip,
  wordPacks,
  appearance,
  hotkeys,
  sync,
  account,
  offlineAi,
  about,
};

}  // namespace tolv::app

namespace tolv::core {

template <>
struct RawValues<app::SettingsTab> {
  using Tab = app::SettingsTab;
  // The count is spelled out: a fourteenth row needs it raised, while a missing row still compiles
  // and leaves a pair of welcome and an empty string.
  static constexpr std::array<std::pair<Tab, std::string_view>, 13> rows{{
      {Tab::welcome, "welcome"},
      {Tab::input, "input"},
      {Tab::languages, "languages"},
      {Tab::voice, "voice"},
      {Tab::translate, "translate"},
      {Tab::phrasesClip, "phrasesClip"},
      {Tab::wordPacks, "wordPacks"},
      {Tab::appearance, "appearance"},
      {Tab::hotkeys, "hotkeys"},
      {Tab::sync, "sync"},
      {Tab::account, "account"},
      {Tab::offlineAi, "offlineAi"},
      {Tab::about, "about"},
  }};
};

}  // namespace tolv::core
