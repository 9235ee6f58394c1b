/*
 * Supplies what a typing benchmark needs: an opened engine, a word list, a word's growing
 * prefixes, a CPU clock and a percentile over samples. The functions share no state. A failed open
 * or an unreadable word list throws std::runtime_error.
 */
#include "typed_words.h"

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "language_path.h"
#include "text/utf8.h"

namespace tolv::bench {

namespace fs = std::filesystem;

ime::engine::OpenedEngine open_built(const std::string& lang) {
  const auto path = langdata::lexicon_argument(lang);
  if (!path) throw std::runtime_error(path.error().message);
  auto opened = ime::engine::open_engine(*path, ime::engine::kOpenSkipChecksum);
  if (!opened) throw std::runtime_error(opened.error().message);
  // An unmapped core cache only warns; the engine is still returned.
  if (!opened->core_cache.installed) std::cerr << lang << ": the core cache was not mapped\n";
  return std::move(opened).value();
}

std::vector<std::string> everyday_words(const std::string& lang) {
  const fs::path path = fs::path(TOLV_BENCH_DATA_DIR) / "everyday" / (lang + ".txt");
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) words.push_back(line);
  return words;
}

std::vector<std::string> keystrokes(const std::string& word) {
  std::vector<std::string> out;
  std::size_t offset = 0;
  while (offset < word.size()) {
    // Moves offset past one character, so "né" gives prefixes of 1 and 3 bytes.
    ime::utf8::next(word, offset);
    out.push_back(word.substr(0, offset));
  }
  return out;
}

double thread_micros() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double percentile(std::vector<double>& samples, double fraction) {
  if (samples.empty()) return 0;
  // Rounds down: 10 samples at 0.99 give 0.99 * 9 = 8.91, so index 8. The fraction must lie within
  // 0 to 1.
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  // Partitions instead of fully sorting, and leaves the caller's vector reordered.
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

}  // namespace tolv::bench
