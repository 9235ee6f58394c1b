#pragma once

// The characters that make up words in the corpora of each script, for
// counting words: the letters (and marks) of the script, nothing else.

namespace tolv::langdata {

inline bool is_english_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Cyrillic letters, basic and supplementary (ө, ү, ә, ғ, қ, ң, ұ, һ, і).
inline bool is_cyrillic_letter(char32_t c) {
  return c >= 0x0400 && c <= 0x052F && !(c >= 0x0482 && c <= 0x0489);
}

// Arabic letters and the marks written on them: no digits, punctuation or
// the tatweel.
inline bool is_arabic_letter(char32_t c) {
  return (c >= 0x0620 && c <= 0x065F && c != 0x0640) || (c >= 0x066E && c <= 0x06D3) || c == 0x06D5 ||
         (c >= 0x06EE && c <= 0x06EF) || (c >= 0x06FA && c <= 0x06FC) || c == 0x06FF;
}

// Tibetan letters, vowel signs and subjoined letters, and the tsheg that
// joins the syllables of a word.
inline bool is_tibetan_letter_or_tsheg(char32_t c) {
  return c == 0x0F0B || (c >= 0x0F40 && c <= 0x0F6C) || (c >= 0x0F71 && c <= 0x0F84) ||
         (c >= 0x0F90 && c <= 0x0FBC);
}

}  // namespace tolv::langdata
