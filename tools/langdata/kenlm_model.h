#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// The words and word pairs of a back-off trigram model: probabilities, not
// their logarithms. Word 0 is the model's unknown word.
struct BackoffModel {
  struct Word {
    std::string text;  // UTF-8
    double probability = 0;
    double backoff = 1;  // the weight of the unigram under this word as context
  };
  struct Pair {
    std::uint32_t context = 0;
    std::uint32_t word = 0;
    double probability = 0;  // P(word | context)
  };
  std::vector<Word> words;  // by the model's word index
  std::vector<Pair> pairs;  // ascending by (context, word)
};

// Reads a trigram model in KenLM's binary form, the quantised trie with
// compressed pointers that `build_binary -q -a` writes (model type 5,
// format version 5, with its vocabulary): the unigrams and the bigrams, with
// the bigrams' probabilities decoded from their quantisation bins. Trigrams
// are not read. Fails on another format, model type or order, on a file
// whose sections do not fit its counts, on pointers out of order, on a word
// index out of range and on a vocabulary that is not text.
ime::Result<BackoffModel> parse_kenlm_model(std::span<const std::uint8_t> bytes);

// The model in a file (libime-data-language-model's "zh_CN.lm").
ime::Result<BackoffModel> read_kenlm_model(const std::filesystem::path& path);

}  // namespace tolv::langdata
