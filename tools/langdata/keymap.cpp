/*
 * Turns a keyboard layout in JSON into tab-separated lines that pair a letter with one that may be
 * typed in its place, and the cost of that. Keys are first placed on the staggered US grid and
 * their single-letter outputs gathered by level. Keys of one level are then compared in ordered
 * pairs, so two neighbours give a line in both directions. The vowel lines come last and do not
 * depend on the layout.
 */
#include "keymap.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "chinese/zh_lattice/text_table_load.h"
#include "script_letters.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// The US keyboard's rows, each with the offset of its first key in key
// widths, as the keys are staggered.
struct KeyRow {
  std::string_view keys;
  double offset;
};
constexpr KeyRow kRows[] = {
    {"`1234567890-=", 0.0},
    {"qwertyuiop[]\\", 1.5},
    {"asdfghjkl;'", 1.75},
    {"zxcvbnm,./", 2.25},
};

struct Place {
  int row;
  double x;
};

std::optional<Place> place_of(char key) {
  for (int row = 0; row < 4; ++row) {
    const std::size_t at = kRows[row].keys.find(key);
    // For example s, at index 1 of its row, stands at 1.75 + 1 = 2.75, and w, at index 1 of the
    // row above, at 1.5 + 1 = 2.5.
    if (at != std::string_view::npos) return Place{row, kRows[row].offset + static_cast<double>(at)};
  }
  return std::nullopt;
}

// Letters and vowel signs of the scripts the layouts type: no digits,
// punctuation or symbols.
bool is_letter(char32_t c) {
  // U+00D7 and U+00F7, the multiplication and division signs, lie among the accented Latin letters
  // and are cut out.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0400 && c <= 0x0481) ||
         (c >= 0x048A && c <= 0x04FF) || (c >= 0x0F40 && c <= 0x0F7D) || (c >= 0x0F80 && c <= 0x0F84) ||
         (c >= 0x0F90 && c <= 0x0FBC) || is_arabic_letter(c);
}

// A Tibetan consonant's stacked (subjoined) form, typed with the stack key.
std::optional<char32_t> stacked(char32_t c) {
  // Subjoined letters lie 0x50 above the plain ones: U+0F40 gives U+0F90.
  if (c >= 0x0F40 && c <= 0x0F6C) return c + 0x50;
  return std::nullopt;
}

// The single letter a key's output is, if it is one.
std::optional<char32_t> letter_of(const nlohmann::json& output) {
  if (!output.is_string()) return std::nullopt;
  const std::u32string chars = ime::utf8::decode(output.get<std::string>());
  if (chars.size() != 1 || !is_letter(chars[0])) return std::nullopt;
  return chars[0];
}

std::string encode(char32_t c) {
  std::string out;
  ime::utf8::append(out, c);
  return out;
}

}  // namespace

ime::Result<std::string> keymap_from_layout_text(std::string_view json, bool vowel_slips) {
  // With exceptions off, a syntax error yields a discarded value, which is tested first on the
  // next line. The key must be known to exist before it is indexed, as a const object cannot add
  // it.
  const nlohmann::json layout = nlohmann::json::parse(json, nullptr, false);
  if (layout.is_discarded() || !layout.is_object() || !layout.contains("keys") || !layout["keys"].is_object())
    return ime::fail("keyboard layout is not a JSON object with \"keys\"");

  // Per level, the letter each placed key types.
  struct Key {
    Place place;
    char32_t letter;
  };
  // Sorted by level name, so the lines for "base" come before those for "shift".
  std::map<std::string, std::vector<Key>> levels;
  for (const auto& [name, outputs] : layout["keys"].items()) {
    if (name.size() != 1 || !outputs.is_object()) continue;
    const auto place = place_of(name[0]);
    if (!place) continue;
    for (const char* level : {"base", "shift"}) {
      if (!outputs.contains(level)) continue;
      if (const auto letter = letter_of(outputs[level])) levels[level].push_back({*place, *letter});
    }
  }

  std::string tsv = "# key\ttyped instead\tcost\n";
  const auto row = [&](char32_t key, char32_t instead, std::string_view cost) {
    tsv += encode(key) + '\t' + encode(instead) + '\t' + std::string(cost) + '\n';
  };
  for (const auto& [level, keys] : levels) {
    for (const Key& key : keys) {
      for (const Key& other : keys) {
        // Two keys may type the same letter; a line from a letter to itself would say nothing.
        if (&other == &key || other.letter == key.letter) continue;
        const int rows_apart = std::abs(other.place.row - key.place.row);
        const double apart = std::abs(other.place.x - key.place.x);
        std::string_view cost;
        // The equality is exact: offsets are multiples of a quarter, which a double holds without
        // rounding. For s at 2.75, a and d are beside it; w (2.5), e (3.5), z (2.25) and x (3.25)
        // are within one key width in the next rows, while q (1.5) is 1.25 away and left out.
        if (rows_apart == 0 && apart == 1.0)
          cost = kBesideCost;
        else if (rows_apart == 1 && apart <= 1.0)
          cost = kAboveBelowCost;
        else
          continue;
        row(key.letter, other.letter, cost);
        const auto key_stacked = stacked(key.letter);
        const auto other_stacked = stacked(other.letter);
        // Needs a stacked form on both sides, so a consonant next to a vowel sign gets the plain
        // line alone.
        if (key_stacked && other_stacked) row(*key_stacked, *other_stacked, cost);
      }
    }
  }
  // Gives 5 × 4 = 20 lines. Vowels that are also neighbours on the layout, such as i and o on a
  // Latin one, then have a second line with this cost.
  if (vowel_slips) {
    constexpr std::string_view kVowels = "aeiou";
    for (const char vowel : kVowels)
      for (const char other : kVowels)
        if (other != vowel) row(static_cast<char32_t>(vowel), static_cast<char32_t>(other), kVowelSlipCost);
  }
  return tsv;
}

ime::Result<std::string> keymap_from_layout(const std::filesystem::path& layout, bool vowel_slips) {
  IME_TRY_ASSIGN(text, ime::zh_lattice::read_table_text(layout));
  auto tsv = keymap_from_layout_text(text, vowel_slips);
  if (!tsv) return ime::fail(layout.string() + ": " + tsv.error().message);
  return tsv;
}

}  // namespace tolv::langdata
