#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kenlm_model.h"
#include "lexicon_writer.h"

namespace tolv::langdata {

// The word pairs of the Chinese lexicon, taken from a trained back-off model
// over another vocabulary: each pair of the model whose two words the
// lexicon holds and which the model lifts over its back-off, as a
// probability row of the lexicon's interpolated form
//   P(w | c) = lambda_c * P(w) + coefficient(c, w),
// where P is the lexicon's own unigram share. A row gives the word the
// model's own probability after its context, P_model(w | c); lambda_c is
// what makes the context's probabilities sum to one, and a pair whose
// probability is no more than lambda_c P(w) has no row (the context's
// back-off gives it as much already). The model's unknown word has no
// pairs. A lexicon word the model lacks is, as a context, the last of the
// model words it is likeliest written with: it has that word's rows.
struct ZhWordPairs {
  std::vector<tools::BigramRow> rows;
  // (a lexicon word the model lacks, the word whose rows it has)
  std::vector<std::pair<std::string, std::string>> aliases;
  std::size_t model_pairs = 0;   // of two known words
  std::size_t mapped_pairs = 0;  // of these, pairs of two lexicon words the model lifts
  std::size_t mapped_words = 0;  // model words the lexicon holds
  std::size_t contexts = 0;      // with rows
};

// `lexicon` holds the words and unigram values of the lexicon.
ZhWordPairs zh_word_pairs(const BackoffModel& model, std::span<const tools::WordValue> lexicon);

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
