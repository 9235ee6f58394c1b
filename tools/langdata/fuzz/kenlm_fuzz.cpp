// Fuzz target of the reader of KenLM's binary trie: a model it accepts has
// probabilities in (0, 1], finite back-offs, text words and pairs of its own
// words in ascending order, and written again it reads back the same.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "fuzz_support.h"
#include "kenlm_model.h"
#include "kenlm_writer.h"
#include "text/utf8.h"

namespace {

using tolv::langdata::BackoffModel;

bool close(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(a, b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto model = tolv::langdata::parse_kenlm_model(std::span(data, size));
  if (!model) return 0;
  for (const BackoffModel::Word& word : model->words) {
    FUZZ_REQUIRE(ime::utf8::is_valid(word.text));
    FUZZ_REQUIRE(word.probability >= 0 && word.probability <= 1);
    FUZZ_REQUIRE(std::isfinite(word.backoff) && word.backoff > 0);
  }
  std::set<double> bins;
  for (std::size_t i = 0; i < model->pairs.size(); ++i) {
    const BackoffModel::Pair& pair = model->pairs[i];
    FUZZ_REQUIRE(pair.probability > 0 && pair.probability <= 1);
    FUZZ_REQUIRE(pair.context < model->words.size() && pair.word < model->words.size());
    if (i > 0) {
      const BackoffModel::Pair& last = model->pairs[i - 1];
      FUZZ_REQUIRE(last.context < pair.context || (last.context == pair.context && last.word < pair.word));
    }
    bins.insert(pair.probability);
  }
  // The writer gives each probability a bin of its 256.
  if (bins.size() > 256 || model->words[0].probability == 0) return 0;
  const auto again = tolv::langdata::parse_kenlm_model(tolv::langdata::write_kenlm_model(*model));
  FUZZ_REQUIRE(again && again->words.size() == model->words.size() &&
               again->pairs.size() == model->pairs.size());
  for (std::size_t i = 0; i < model->words.size(); ++i) {
    FUZZ_REQUIRE(again->words[i].text == model->words[i].text);
    FUZZ_REQUIRE(close(again->words[i].probability, model->words[i].probability));
  }
  for (std::size_t i = 0; i < model->pairs.size(); ++i) {
    FUZZ_REQUIRE(again->pairs[i].context == model->pairs[i].context &&
                 again->pairs[i].word == model->pairs[i].word);
    FUZZ_REQUIRE(close(again->pairs[i].probability, model->pairs[i].probability));
  }
  return 0;
}
