/*
 * Answers whole-word lookups between Unicode and Menksoft codes from constant rows. Each of the
 * three tables has one map per direction, built when a lookup first reaches it. Both directions
 * try the tables in the same order and stop at the first hit, so a later table's map is not needed
 * until the earlier ones miss.
 */
#include "mongolian/menksoft/fixed_words.h"

#include <unordered_map>

#include "base/lazy_slot.h"

namespace ime::menksoft {
namespace {

#include "mongolian/menksoft/fixed_words_data.inc"

// Keys view the constant rows, so a map owns no text.
using WordMap = std::unordered_map<std::u32string_view, std::u32string_view>;

// Where rows share a key, emplace keeps the first, so row order decides which value a lookup
// gives.
WordMap build(std::span<const FixedWord> rows, bool from_unicode) {
  WordMap map;
  map.reserve(rows.size());
  for (const FixedWord& row : rows) {
    if (from_unicode) {
      map.emplace(row.unicode, row.menksoft);
    } else {
      map.emplace(row.menksoft, row.unicode);
    }
  }
  return map;
}

// Built on first use only: a process that never converts Mongolian never
// builds them.
LazySlot<WordMap> map_fixedTwoLetterWordsUniToMenk;
LazySlot<WordMap> map_fixedSuffixesUniToMenk;
LazySlot<WordMap> map_fixedWordsUniToMenk;
LazySlot<WordMap> map_fixedTwoLetterWordsMenkToUni;
LazySlot<WordMap> map_fixedSuffixesMenkToUni;
LazySlot<WordMap> map_fixedWordsMenkToUni;

std::optional<std::u32string_view> find(LazySlot<WordMap>& slot, std::span<const FixedWord> rows,
                                        bool from_unicode, std::u32string_view key) {
  // The rows and direction matter only when the map is built, so a slot must be passed the same
  // pair at each call.
  const WordMap& map = slot.get([&] { return build(rows, from_unicode); });
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  // This view points at the row's text, not into the map.
  return it->second;
}

}  // namespace

std::span<const FixedWord> two_letter_word_rows() { return kTwoLetterWords; }
std::span<const FixedWord> suffix_rows() { return kSuffixes; }
std::span<const FixedWord> fixed_word_rows() { return kFixedWords; }

std::optional<std::u32string_view> fixed_unicode_to_menksoft(std::u32string_view word) {
  if (auto hit = find(map_fixedTwoLetterWordsUniToMenk, kTwoLetterWords, true, word)) return hit;
  if (auto hit = find(map_fixedSuffixesUniToMenk, kSuffixes, true, word)) return hit;
  return find(map_fixedWordsUniToMenk, kFixedWords, true, word);
}

std::optional<std::u32string_view> fixed_menksoft_to_unicode(std::u32string_view glyphs) {
  if (auto hit = find(map_fixedTwoLetterWordsMenkToUni, kTwoLetterWords, false, glyphs)) return hit;
  if (auto hit = find(map_fixedSuffixesMenkToUni, kSuffixes, false, glyphs)) return hit;
  return find(map_fixedWordsMenkToUni, kFixedWords, false, glyphs);
}

}  // namespace ime::menksoft
