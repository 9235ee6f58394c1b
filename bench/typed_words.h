#pragma once

#include <string>
#include <vector>

#include "engine/engine/open_engine.h"

namespace tolv::bench {

// Opens a built language folder as the host does: the build checked the
// lexicon's checksum and wrote the cache files, so the open maps them.
// $TOLV_LANGDATA names another folder of built languages.
ime::engine::OpenedEngine open_built(const std::string& lang);

// The everyday words of a language (bench/data/everyday), one a line.
std::vector<std::string> everyday_words(const std::string& lang);

// Every prefix of the word that ends after a character: what is typed key
// by key.
std::vector<std::string> keystrokes(const std::string& word);

// The CPU time this thread has used, in microseconds: other work on a shared
// machine does not count.
double thread_micros();

// The sample at the fraction of the sorted samples (0.5 the median).
double percentile(std::vector<double>& samples, double fraction);

}  // namespace tolv::bench
