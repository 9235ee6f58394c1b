#pragma once

#include <cstdint>

#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvCore/Settings/settings_keys.h"

namespace tolv::core {

// Every switch an input session reads, copied from the settings when input
// starts; it does not follow later changes. Each field starts at the factory
// default of the setting it is read from.
struct SessionSettings {
  CommitMode commitMode = CommitMode::intercept;
  MongolianEncoding mvfEncoding = SettingsKey::mvfEncoding.fallback;
  bool boAutoTsheg = SettingsKey::boAutoTsheg.factory.value();
  bool boSpaceTsheg = SettingsKey::boSpaceTsheg.factory.value();
  bool ugAutoHamza = SettingsKey::ugAutoHamza.factory.value();
  bool learningEnabled =
      SettingsKey::learningEnabled.factory.value() && !SettingsKey::incognito.factory.value();
  bool incognito = SettingsKey::incognito.factory.value();
  bool autoSpaceMixed = SettingsKey::autoSpaceMixed.factory.value();
  // layoutQwerty 0, layoutT9 1, layoutDual 2; not range-checked.
  std::int64_t zhLayoutMode = SettingsKey::zhLayoutMode.factory;
  std::uint32_t zhFuzzyMask = static_cast<std::uint32_t>(SettingsKey::zhFuzzyMask.factory.integerValue);
  // Typo tolerance follows the typo-correction recall switch.
  bool zhInputEditEnabled = SettingsKey::typoCorrection.factory.value();
  bool zhTraditional = SettingsKey::zhTraditional.factory.value();
  bool zhPunctChinese = SettingsKey::zhPunctChinese.factory.value();
  bool phraseInCandidates = SettingsKey::phraseInCandidates.factory.value();
  bool autoNumbering = SettingsKey::autoNumbering.factory.value();
  bool pairComplete = SettingsKey::pairComplete.factory.value();
  bool symbolAutoconvert = SettingsKey::symbolAutoconvert.factory.value();
  bool zhSpaceLatin = SettingsKey::zhSpaceLatin.factory.value();
  bool zhSpaceDigit = SettingsKey::zhSpaceDigit.factory.value();
  bool zhSlashCaesura = SettingsKey::zhSlashCaesura.factory.value();
  bool emojiSuggest = SettingsKey::emojiSuggest.factory.value();
  bool zhMixedEnglish = SettingsKey::zhMixedEnglish.factory.value();
  bool zhFullwidthAscii = SettingsKey::zhFullwidthAscii.factory.value();
  SpaceSelectMode spaceSelectMode = SettingsKey::spaceSelect.fallback;
  bool doubleSpacePeriod = SettingsKey::doubleSpacePeriod.factory.value();

  // The built-in values, for a session without a settings store: direct
  // commits for latin, intercept for every other language.
  static SessionSettings factory(Language language);

  friend bool operator==(const SessionSettings&, const SessionSettings&) = default;
};

}  // namespace tolv::core
