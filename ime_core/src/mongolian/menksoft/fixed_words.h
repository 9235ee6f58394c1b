#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ime::menksoft {

// One row of the whole-word tables: a Unicode word and its Menksoft codes.
struct FixedWord {
  std::u32string_view unicode;
  std::u32string_view menksoft;
};

// The row lists: consonant-and-vowel words, suffixes (each beginning with MVS)
// and a few other words.
std::span<const FixedWord> two_letter_word_rows();
std::span<const FixedWord> suffix_rows();
std::span<const FixedWord> fixed_word_rows();

// Looks a Unicode word up in the two-letter words, then the suffixes, then the
// fixed words; the first table holding it gives its Menksoft codes.
std::optional<std::u32string_view> fixed_unicode_to_menksoft(std::u32string_view word);

// The inverse lookup over the same rows, in the same table order.
std::optional<std::u32string_view> fixed_menksoft_to_unicode(std::u32string_view glyphs);

}  // namespace ime::menksoft
