#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ime::mvf_translit {

// Latin key codes under which a traditional Mongolian word can be typed:
// several common spellings, each from a fixed sequence of encodings over six
// letter tables.

// A letter table: Mongolian letter → Latin code text.
using LetterMap = std::unordered_map<char32_t, std::string>;

namespace maps {

// The six letter tables, built together on first use.
struct Maps {
  LetterMap plain;
  LetterMap second_plain;
  LetterMap gb;
  LetterMap digraph;
  LetterMap short_digraph;
  LetterMap long_digraph;
};

const Maps& M();

}  // namespace maps

// At most this many codes per word.
inline constexpr std::size_t kMaxCodes = 12;

using CodeList = std::vector<std::string>;

bool is_mong_letter(char32_t c);

// The letters of a word without its marks (selectors, MVS, ZWJ, ZWNJ, NNBSP);
// none when the word has no letter or any other character.
std::optional<std::u32string> core_letters(std::string_view word);

std::optional<std::string> encode_plain(std::u32string_view letters, const LetterMap& table);
std::optional<std::string> encode_gb(std::u32string_view letters, bool ang_always_ng);
std::optional<std::string> encode_natural(std::u32string_view letters, const LetterMap& base,
                                          const LetterMap& override_table, bool ang_before_ga,
                                          bool i_after_vowel);

// Appends a code unless it is none, empty, already listed or the list is full.
void push_unique(CodeList& list, std::optional<std::string> code);

// The distinct codes of one word in a fixed order; empty when it has none.
CodeList token_codes(std::string_view word);

// One code list per space-separated word; none when there is no word or a
// word has no code.
std::optional<std::vector<CodeList>> phrase_codes(std::string_view phrase);

// The word that typed keys spell, read the way the natural codes write it:
// ng, ch, sh, zh and kh are one letter each (ANG, CHA, SHA, ZHI, QA), and so
// is an n before a g and a vowel, as a code may write ANG GA ("mongol");
// q and v are O and U, x is SHA, c is CHA; o and u are O and U in a word
// whose first vowel of fixed harmony (a, e, q, v) is a back one or that has
// none, OE and UE after a front one (e). lh stays LA QA, as in native words.
// None when the keys are empty or hold anything but lower-case ASCII letters.
std::optional<std::u32string> latin_reading(std::string_view keys);

// Whether the keys are a code of the phrase (a code of each word in turn) or
// the beginning of one.
bool codes_begin_with(std::string_view phrase, std::string_view keys);

}  // namespace ime::mvf_translit
