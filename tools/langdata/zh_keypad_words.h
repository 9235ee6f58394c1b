#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "lexicon_writer.h"

namespace tolv::langdata {

// What two other sources say of a lexicon word: its likeliest reading, its
// weight in the table's essay and its probability in a second model (0 when
// that model lacks it).
struct KeypadEvidence {
  std::string reading;  // empty: the word is left alone
  double essay = 0;
  double second_model = 0;
};

// On the keypad, words of different readings share one digit key (你好
// ni'hao and 米糕 mi'gao are both 64426), and the main model's unigram
// decides between them alone. Among the words of two or more characters of
// one key, a word that both the essay and the second model weigh above
// `ratio` times the key's likeliest word and each word valued above it is
// lifted just above the likeliest; of several, the one the essay weighs most. Only that
// word's value changes, and only upwards. `evidence` is by word, as `words`.
// Returns how many words were lifted.
std::size_t lift_keypad_words(std::span<tools::WordValue> words, std::span<const KeypadEvidence> evidence,
                              double ratio);

}  // namespace tolv::langdata
