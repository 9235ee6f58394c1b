#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/voice_punct_style.h"

namespace tolv::core {

// Shapes recognised speech for the script the user writes in: trimming,
// digits, punctuation style, trailing marks and runs of spaces. Pure
// functions; marks are matched per user-perceived character.
struct VoiceText {
  static std::string shape(std::string_view text, Language language, VoicePunctStyle style, bool trimTrailing,
                           bool arabicDigits);
  // Trimming, trailing marks and spaces only.
  static std::string shape(std::string_view text, bool trimTrailingPunct);

  // The language's punctuation map: (mark, replacement) pairs, an empty
  // replacement dropping the mark.
  static std::vector<std::pair<std::string, std::string>> nativeMap(Language language);
  static std::string toNativePunct(std::string_view text, Language language);
  static std::string stripPunct(std::string_view text);
  static std::string trimTrailingPunctuation(std::string_view text);
  static std::string toArabicDigits(std::string_view text);
};

}  // namespace tolv::core
