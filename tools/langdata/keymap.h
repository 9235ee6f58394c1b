#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolv::langdata {

// Costs of typing a neighbouring key instead of the meant one.
inline constexpr std::string_view kBesideCost = "0.5";      // the key left or right of it
inline constexpr std::string_view kAboveBelowCost = "0.6";  // a key of the row above or below
// Costs of writing one vowel for another, a spelling slip rather than a typing one.
inline constexpr std::string_view kVowelSlipCost = "0.7";

// "<lang>_keymap.tsv" from one of the keyboard layouts the application
// ships ({"keys": {"q": {"base": "ф", "shift": "Ф"}, ...}}, keys named by the
// US keyboard): for each letter a key types, the letters of the keys around
// it on the same level (the stacked Tibetan letters too), and with
// `vowel_slips` every other of the vowels a, e, i, o, u. Keys that type
// digits, punctuation or several characters are left out.
ime::Result<std::string> keymap_from_layout(const std::filesystem::path& layout, bool vowel_slips);

// The same from the layout's text.
ime::Result<std::string> keymap_from_layout_text(std::string_view json, bool vowel_slips);

}  // namespace tolv::langdata
