#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// A word of the word lists with the smallest size level that lists it: level
// 10 holds the most common words, each higher level rarer ones.
struct LeveledWord {
  std::string text;
  int level;
};

struct ScowlWords {
  std::vector<LeveledWord> words;  // sorted by text
  std::vector<std::filesystem::path> files;
  std::size_t possessives_left_out = 0;
};

// Reads every list "<variant>-<category>.<level>" in `folder` whose variant
// is "english" or "american" and whose level is at most `max_level`. The
// possessive forms ("word's") are left out: they are the word and a suffix.
ime::Result<ScowlWords> read_scowl_words(const std::filesystem::path& folder, int max_level);

}  // namespace tolv::langdata
