// Fuzz target of the readers of sunpinyin-data's model: the input read as a
// pinyin lexicon file gives texts or is refused, and read as tslminfo's print
// of a model over a few words gives probabilities in (0, 1], finite positive
// back-offs and pairs of its own words in ascending order, or is refused.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "open_gram_model.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto words = tolv::langdata::parse_open_gram_words(std::span(data, size)))
    for (const std::string& word : *words) FUZZ_REQUIRE(ime::utf8::is_valid(word));

  // Ids 0 (the boundary) to 7; 3 is reserved.
  static const std::vector<std::string> kWords = {"", "你", "好", "", "你好", "的", "，", "。"};
  std::istringstream printed(std::string(reinterpret_cast<const char*>(data), size));
  const auto model = tolv::langdata::parse_open_gram_model(printed, kWords);
  if (!model) return 0;
  FUZZ_REQUIRE(model->words.size() == kWords.size());
  for (const auto& word : model->words) {
    FUZZ_REQUIRE(word.probability >= 0 && word.probability <= 1);
    FUZZ_REQUIRE(std::isfinite(word.backoff) && word.backoff > 0);
  }
  FUZZ_REQUIRE(model->words[3].probability == 0);
  for (std::size_t i = 0; i < model->pairs.size(); ++i) {
    const auto& pair = model->pairs[i];
    FUZZ_REQUIRE(pair.probability > 0 && pair.probability <= 1);
    FUZZ_REQUIRE(pair.context < kWords.size() && pair.word < kWords.size());
    FUZZ_REQUIRE(pair.word == 0 || !kWords[pair.word].empty());
    if (i > 0) {
      const auto& last = model->pairs[i - 1];
      FUZZ_REQUIRE(last.context < pair.context || (last.context == pair.context && last.word < pair.word));
    }
  }
  return 0;
}
