#include "data/translit/zh_rank_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/fatal.h"
#include "base/total_order.h"

namespace ime::translit {
namespace {

// Shares below this count as this: a word the lexicon never saw keeps a
// finite value.
constexpr double kShareFloor = 1e-12;

}  // namespace

double rank_value(const TranslitIndex& entries, const format::Lexicon& lexicon,
                  const zh_lattice::ZhReadings& readings, std::uint32_t position) {
  const std::uint32_t word = entries.word_at(position);
  const double share = static_cast<double>(lexicon.unigram(word)) /
                       static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return std::log(std::max(share, kShareFloor)) + readings.reading_ln(word, entries.code_at(position));
}

zh_lattice::RankOrder compute_rank_order(const lexical_prefix_index::Index& index, const TranslitIndex& entries,
                                         const format::Lexicon& lexicon, const zh_lattice::ZhReadings& readings) {
  const std::uint32_t n = index.entry_count();
  if (n != entries.size()) fatal("lexical prefix index over other entries");
  std::vector<double> value(n);
  for (std::uint32_t p = 0; p < n; ++p) value[p] = rank_value(entries, lexicon, readings, p);
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<bool> ranked(n, false);
  for (std::uint32_t i = 0; i < index.node_count(); ++i) {
    const lexical_prefix_index::Node node = index.node(i);
    for (std::uint32_t p = node.exact_start; p < node.exact_end; ++p) {
      if (ranked[p]) fatal("lexical prefix index with overlapping exact ranges");
      ranked[p] = true;
    }
    std::sort(order.begin() + node.exact_start, order.begin() + node.exact_end,
              [&](std::uint32_t a, std::uint32_t b) {
                const auto by_value = total_order(value[a], value[b]);
                if (by_value != 0) return by_value > 0;
                const std::uint32_t word_a = entries.word_at(a);
                const std::uint32_t word_b = entries.word_at(b);
                return word_a != word_b ? word_a < word_b : a < b;
              });
  }
  std::vector<double> ranked_value(n);
  for (std::uint32_t i = 0; i < n; ++i) ranked_value[i] = value[order[i]];
  return zh_lattice::RankOrder::of(order, ranked_value);
}

bool rank_order_fits(const zh_lattice::RankOrder& table, const lexical_prefix_index::Index& index) {
  const std::uint32_t n = index.entry_count();
  if (table.size() != n) return false;
  // The index keeps exact ranges apart, so marking each position once per
  // range finds any order that leaves its range or names a position twice.
  std::vector<bool> named(n, false);
  for (std::uint32_t i = 0; i < index.node_count(); ++i) {
    const lexical_prefix_index::Node node = index.node(i);
    for (std::uint32_t p = node.exact_start; p < node.exact_end; ++p) {
      const std::uint32_t position = table.position(p);
      if (position < node.exact_start || position >= node.exact_end || named[position]) return false;
      named[position] = true;
    }
  }
  for (std::uint32_t p = 0; p < n; ++p) {
    if (!named[p] && table.position(p) != p) return false;
  }
  return true;
}

}  // namespace ime::translit
