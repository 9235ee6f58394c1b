#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// Text prepared for translation, with its source language.
struct TranslationInput {
  std::string text;
  // The source language code: the one given, or the detected one when "auto"
  // was given (none when detection finds none).
  std::optional<std::string> source;

  // Converts legacy private-use Mongolian codes (U+E234-U+E34F) to Unicode,
  // strips the Mongolian format controls, and resolves a `source` of exactly
  // "auto" with the script detector of the prepared text. Pure; never fails.
  static TranslationInput make(std::string_view text, std::string_view source);

  // `text` without the format controls translation does not need: inside each
  // run of Mongolian-block characters and zero-width (non-)joiners that holds
  // a Mongolian letter, the free variation selectors (U+180B-U+180D, U+180F)
  // and the joiners are left out. Everything else stays as it is, the vowel
  // separator U+180E included. Pure; never fails.
  static std::string stripMongolianFormatControls(std::string_view text);

  friend bool operator==(const TranslationInput&, const TranslationInput&) = default;
};

}  // namespace tolv::core
