#pragma once

#include <cstdint>
#include <vector>

#include "kenlm_model.h"

namespace tolv::langdata {

// A model as KenLM's quantised trie lays it out, with no trigrams: what the
// reader reads, for tests and the fuzz target. Each distinct bigram
// probability gets its own bin (at most 256).
std::vector<std::uint8_t> write_kenlm_model(const BackoffModel& model);

}  // namespace tolv::langdata
