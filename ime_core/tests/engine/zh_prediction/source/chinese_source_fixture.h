#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lexicon_writer.h"

namespace ime::testing {

inline constexpr std::uint32_t kChineseScale = 1'000'000'000;

// A version-5 Chinese lexicon of the given words (any order), with a row of
// first words.
inline tolv::tools::LexiconSource chinese_source(std::vector<tolv::tools::WordValue> words) {
  tolv::tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.source_identity.fill(0x42);
  source.bigrams = {{std::nullopt, words.front().text, kChineseScale / 2}};
  source.words = std::move(words);
  return source;
}

}  // namespace ime::testing
