#pragma once

#include <optional>
#include <string>

#include "lexicon_writer.h"

namespace ime::testing {

// Small lexicons with n-grams for the scoring tests: the same words and
// contexts as a probability lexicon (version 5) and as a count lexicon
// (version 3), with or without discounts. The sentence start has rows in
// all of them; 人 has no bigram context.
inline tolv::tools::LexiconSource scoring_words(std::uint32_t version, std::string lang) {
  tolv::tools::LexiconSource source;
  source.version = version;
  source.lang = std::move(lang);
  source.words = {{"我", 50}, {"们", 10},   {"我们", 40}, {"是", 60}, {"中", 20},
                  {"国", 15}, {"中国", 30}, {"人", 25},   {"好", 0}};
  return source;
}

// Coefficients over the scale of 10^9; a stored coefficient is never 0.
inline tolv::tools::LexiconSource probability_lexicon() {
  tolv::tools::LexiconSource source = scoring_words(5, "zh");
  source.bigrams = {{std::nullopt, "我们", 300'000'000},
                    {std::nullopt, "是", 100'000'000},
                    {"我们", "是", 500'000'000},
                    {"是", "中国", 200'000'000},
                    {"中国", "人", 400'000'000}};
  source.trigrams = {{"我们", "是", "中国", 600'000'000}};
  source.source_identity.fill(0x5A);
  return source;
}

inline tolv::tools::LexiconSource count_lexicon(std::string lang, bool discounts) {
  tolv::tools::LexiconSource source = scoring_words(3, std::move(lang));
  source.bigrams = {{std::nullopt, "我们", 30}, {std::nullopt, "是", 10}, {"我们", "是", 20},
                    {"我们", "人", 5},          {"是", "中国", 7},        {"是", "好", 1},
                    {"中国", "人", 9}};
  source.trigrams = {{"我们", "是", "中国", 4}, {"我们", "是", "人", 2}};
  if (discounts) source.kneser_ney = tolv::tools::KneserNey{1.5, 0.5};
  return source;
}

}  // namespace ime::testing
