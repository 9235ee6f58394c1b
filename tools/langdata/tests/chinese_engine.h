#pragma once

#include "engine/engine/engine.h"

namespace tolv::langdata {

// The engine of the Chinese folder built from real data without its word
// pairs (build/langdata/zh-unigram), opened once for the whole test program:
// the decoder's pages on the lexicon's unigram values, which the recorded
// pages hold it to. A test that changes its engine opens its own.
const ime::engine::Engine& chinese();
ime::engine::Engine open_chinese();

// The engine of the Chinese folder as it ships, with its word pairs
// (build/langdata/zh), opened once.
const ime::engine::Engine& chinese_with_pairs();

}  // namespace tolv::langdata
