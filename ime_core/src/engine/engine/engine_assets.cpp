#include "engine/engine/engine_assets.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <utility>

#include "text/utf8.h"

namespace ime::engine {
namespace {

// The ids in ascending id order, stably sorted by the 16 bits of their key
// from `shift`: one pass of a radix sort.
void sort_by_digit(const std::vector<std::uint32_t>& keys, unsigned shift, std::vector<std::uint32_t>& ids,
                   std::vector<std::uint32_t>& scratch) {
  std::vector<std::uint32_t> starts(std::size_t{1} << 16, 0);
  for (const std::uint32_t id : ids) ++starts[(keys[id] >> shift) & 0xFFFF];
  std::uint32_t total = 0;
  for (std::uint32_t& start : starts) total += std::exchange(start, total);
  for (const std::uint32_t id : ids) scratch[starts[(keys[id] >> shift) & 0xFFFF]++] = id;
  ids.swap(scratch);
}

}  // namespace

const std::vector<std::uint32_t>& EngineAssets::word_order() const {
  return word_order_.get([this] {
    // A stable sort by descending unigram value is a stable sort by its
    // complement ascending; two stable 16-bit passes of a radix sort make it
    // without comparing ids.
    const std::uint32_t count = lexicon.word_count();
    std::vector<std::uint32_t> keys(count);
    for (std::uint32_t id = 0; id < count; ++id) keys[id] = ~lexicon.unigram(id);
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<std::uint32_t> scratch(count);
    sort_by_digit(keys, 0, order, scratch);
    sort_by_digit(keys, 16, order, scratch);
    return order;
  });
}

const zh_lattice::RareWords& EngineAssets::zh_rare_words() const {
  return zh_rare_words_.get([this] {
    const std::uint32_t count = lexicon.word_count();
    const std::size_t entries = translit.size();
    if (zh && zh->rare_words && zh->rare_words->fits(count, entries)) return *zh->rare_words;
    constexpr double kCommonShare = 1e-6;
    const double total = static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
    std::vector<std::uint64_t> words(count / 64 + 1, 0);
    for (std::uint32_t id = 0; id < count; ++id) {
      const std::string_view text = lexicon.word(id);
      // A word of more than four bytes has two characters or more.
      const bool common = static_cast<double>(lexicon.unigram(id)) / total >= kCommonShare;
      if ((common && !text.empty()) || text.size() > 4 || utf8::count(text) >= 2) continue;
      words[id / 64] |= std::uint64_t{1} << (id % 64);
    }
    std::vector<std::uint64_t> rare_entries(entries / 64 + 1, 0);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint32_t id = translit.word_at(i);
      if (id < count && (words[id / 64] >> (id % 64) & 1) != 0)
        rare_entries[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    return zh_lattice::RareWords::of(count, words, entries, rare_entries);
  });
}

std::uint32_t EngineAssets::top_unigram() const {
  if (const auto top = indexes.folded_prefixes.top_unigram()) return *top;
  return best_words().top();
}

const BestWords& EngineAssets::best_words() const {
  return best_words_.get([this] { return BestWords(lexicon); });
}

const NextLetterBests& EngineAssets::next_letter_bests() const {
  return next_letter_bests_.get([this] { return NextLetterBests(indexes.prefix_idx); });
}

}  // namespace ime::engine
