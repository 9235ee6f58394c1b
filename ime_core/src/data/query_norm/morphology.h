#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ime::query_norm {

// Classifiers of words for vowel harmony, suffix choice and abbreviations.
// Pure and allocation-free except where a text is returned.

// Whether the word mixes back and front harmony ("mn_cyrl", "mvf", "ug",
// "kk_arab"; false for every other language).
bool harmony_conflict(std::string_view lang, std::string_view word);
// Whether `harmony_conflict` can hold for some word of the language.
bool has_vowel_harmony(std::string_view lang);
// The side a character takes in `harmony_conflict`: 'a' back, 'b' front,
// 'n' neither.
char harmony_conflict_class(std::string_view lang, char32_t c);
// 'a' back, 'b' front or 'n' none.
char stem_harmony_class(std::string_view lang, std::string_view stem);
// Exactly one character inserted, removed or replaced.
bool ed1(std::string_view a, std::string_view b);

// The root consonant of a Tibetan syllable.
std::optional<char32_t> bo_root_letter(std::string_view syllable);
// The root letters of a word's syllables; none for fewer than two syllables
// or a syllable without a root.
std::optional<std::string> bo_abbrev_key(std::string_view word);

// Traditional Mongolian: 'm', 'f' or 'n' from the stem's last gendered vowel.
char mvf_gender(std::string_view stem);
bool mvf_suffix_matches_gender(std::string_view suffix, char gender);
// 'v' vowel, 'c' consonant, 'a' no Mongolian letter.
char mvf_stem_coda_class(std::string_view stem);
bool mvf_suffix_matches_coda(std::string_view suffix, std::string_view stem);

}  // namespace ime::query_norm
