/*
 * Adds to and fades the in-memory counts of learning; the recency cache drops entries that have
 * faded low, while the fallback counts here only shrink.
 */
#include "engine/engine/engine_runtime.h"

#include <iterator>

namespace ime::engine {
namespace {

void fade_counts(std::unordered_map<std::string, double>& counts) {
  for (auto it = counts.begin(); it != counts.end();) {
    it->second *= RecencyCache::kFade;
    // Erasing yields the next iterator, so the loop header must not advance. A count of 1 left
    // alone goes at the 59th fade, at about 0.0485.
    it = it->second < RecencyCache::kForget ? counts.erase(it) : std::next(it);
  }
}

}  // namespace

void RecencyCache::fade() {
  fade_counts(words);
  fade_counts(pairs);
  // Only scaled: what a forgotten word once added stays in the total.
  total *= kFade;
}

void RecencyCache::count_word(const std::string& word) {
  words[word] += 1.0;
  total += 1.0;
}

void RecencyCache::count_stem(const std::string& stem) { words[stem] += 0.5; }

void RecencyCache::count_pair(const std::string& previous, const std::string& word) {
  pairs[user_model::pair_key(previous, word)] += 1.0;
}

void FallbackCounts::decay(double factor) {
  for (auto& [word, count] : words) count *= factor;
  pairs.decay(factor, std::nullopt);
  total *= factor;
}

void FallbackCounts::count_word(const std::string& word) {
  words[word] += 1.0;
  learned += 1.0;
  total += 1.0;
}

}  // namespace ime::engine
