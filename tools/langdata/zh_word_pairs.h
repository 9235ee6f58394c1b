#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kenlm_model.h"
#include "lexicon_writer.h"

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
// back-off. The model's unknown word has no pairs.
struct ZhWordPairs {
  std::vector<tools::BigramRow> rows;
  std::size_t model_pairs = 0;   // of two known words
  std::size_t mapped_pairs = 0;  // of these, pairs of two lexicon words the model lifts
  std::size_t mapped_words = 0;  // model words the lexicon holds
  std::size_t contexts = 0;      // with rows
};

// `lexicon` holds the words and unigram values of the lexicon.
ZhWordPairs zh_word_pairs(const BackoffModel& model, std::span<const tools::WordValue> lexicon,
                          std::size_t budget);

// The lexicon's unigram values drawn towards the model's: each word's share
// becomes (1 - pull) of its own plus `pull` of the model's, where a word the
// model lacks has the probability of the model's likeliest way of writing
// it with its words (none when there is no such way). The lexicon's weights
// come from a smaller text than the model's, and its words joined from
// model words would otherwise outweigh the model words that carry the pairs.
struct ZhModelWeights {
  std::vector<std::uint32_t> values;  // by lexicon word; a word valued above 0 stays so
  std::vector<bool> model_words;      // the lexicon words the model holds
};
ZhModelWeights zh_model_weights(const BackoffModel& model, std::span<const tools::WordValue> lexicon,
                                double pull);

}  // namespace tolv::langdata
