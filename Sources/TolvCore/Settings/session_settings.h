#pragma once

#include <cstdint>

#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// Every switch an input session reads, copied from the settings when input
// starts; it does not follow later changes.
struct SessionSettings {
  CommitMode commitMode = CommitMode::intercept;
  MongolianEncoding mvfEncoding = MongolianEncoding::unicode;
  bool boAutoTsheg = true;
  bool boSpaceTsheg = false;
  bool ugAutoHamza = true;
  bool learningEnabled = true;
  bool incognito = false;
  bool autoSpaceMixed = true;
  // layoutQwerty 0, layoutT9 1, layoutDual 2; not range-checked.
  std::int64_t zhLayoutMode = 0;
  std::uint32_t zhFuzzyMask = 0;
  bool zhInputEditEnabled = true;
  bool zhTraditional = false;
  bool zhPunctChinese = true;
  bool phraseInCandidates = true;
  bool autoNumbering = true;
  bool pairComplete = true;
  bool symbolAutoconvert = true;
  bool zhSpaceLatin = true;
  bool zhSpaceDigit = true;
  bool zhSlashCaesura = true;
  bool emojiSuggest = true;
  bool zhMixedEnglish = true;
  bool zhFullwidthAscii = false;
  SpaceSelectMode spaceSelectMode = SpaceSelectMode::smart;
  bool doubleSpacePeriod = true;

  // The built-in values, for a session without a settings store: direct
  // commits for latin, intercept for every other language.
  static SessionSettings factory(Language language);

  friend bool operator==(const SessionSettings&, const SessionSettings&) = default;
};

}  // namespace tolv::core
