#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// A back-off word-pair model over the word ids of its own lexicon, as
// `tslminfo -v -p` (sunpinyin-utils) prints a threaded model: probabilities,
// not their logarithms. Id 0 marks a sentence's start and end.
struct OpenGramModel {
  struct Word {
    double probability = 0;
    double backoff = 1;  // the weight of the unigram under this word as context
  };
  struct Pair {
    std::uint32_t context = 0;
    std::uint32_t word = 0;
    double probability = 0;  // P(word | context)
  };
  std::vector<Word> words;  // by id; ids the model does not list stay 0 and 1
  std::vector<Pair> pairs;  // ascending by (context, word)
};

// Reads the printed model line by line: a level header "\N-gram\COUNT",
// then per line the N ids, the probability, for N below the model's order
// its back-off weight, and a "(node,level)" link that is not read. Trigram
// lines are counted and skipped. Fails on a line that is none of these, on a
// probability outside (0, 1] or a weight below 0, on pairs out of order and
// on a level whose count does not match its lines.
class OpenGramParser {
 public:
  ime::Status line(std::string_view text);
  ime::Result<OpenGramModel> finish() &&;

 private:
  OpenGramModel model_;
  int level_ = -1;
  std::uint64_t expected_ = 0;
  std::uint64_t seen_ = 0;
  std::uint64_t line_ = 0;

  ime::Status close_level();
};

// The model of a threaded model file, printed by tslminfo.
ime::Result<OpenGramModel> read_open_gram_model(const std::filesystem::path& t3g);

// The texts (UTF-8) of a model's word ids, from the pinyin lexicon the model
// was trained with ("pydict_sc.bin", read with libsunpinyin's trie); an id
// without a word has the empty text.
ime::Result<std::vector<std::string>> read_open_gram_words(const std::filesystem::path& lexicon);

}  // namespace tolv::langdata
