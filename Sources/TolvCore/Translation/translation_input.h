#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// Preparation of text before it goes to translation.
struct TranslationInput {
  // `text` without the format controls translation does not need: inside each
  // run of Mongolian-block characters and zero-width (non-)joiners that holds
  // a Mongolian letter, the free variation selectors (U+180B-U+180D, U+180F)
  // and the joiners are left out. Everything else stays as it is, the vowel
  // separator U+180E included. Pure; never fails.
  static std::string stripMongolianFormatControls(std::string_view text);
};

}  // namespace tolv::core
