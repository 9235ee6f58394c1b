#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "lexicon_writer.h"
#include "open_gram_model.h"

namespace tolv::langdata {

// The word pairs of the Chinese lexicon, taken from a trained back-off model
// over another vocabulary: each pair of the model whose two words the
// lexicon holds, as a probability row of the lexicon's interpolated form
//   P(w | c) = lambda_c * P(w) + coefficient(c, w),
// where P is the lexicon's own unigram share. A row keeps the model's lift
// of the word after its context, P_model(w | c) / P_model(w), so that it
// scales the lexicon's share as the model scales its own; lambda_c is what
// makes the context's probabilities sum to one, and a pair the model lifts
// no more than lambda_c has no row (the context's back-off gives it its
// share already). The pairs kept are the `budget` that carry most of the
// model's information: P_model(c) P_model(w | c) ln of the lift over the
// back-off. The sentence's start and end are left out, so the first word of
// a text scores by its share alone.
struct ZhWordPairs {
  std::vector<tools::BigramRow> rows;
  std::size_t model_pairs = 0;   // of two words, start and end left out
  std::size_t mapped_pairs = 0;  // of these, pairs of two lexicon words the model lifts
  std::size_t mapped_words = 0;  // model words the lexicon holds
  std::size_t contexts = 0;      // with rows
};

// `model_words` are the texts of the model's ids; `lexicon` the words and
// unigram values of the lexicon.
ZhWordPairs zh_word_pairs(const OpenGramModel& model, std::span<const std::string> model_words,
                          std::span<const tools::WordValue> lexicon, std::size_t budget);

}  // namespace tolv::langdata
