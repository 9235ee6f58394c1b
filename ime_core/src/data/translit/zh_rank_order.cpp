/*
 * Ranks the entries that share an exact range of the lexical prefix index, and checks whether an
 * existing rank order has the right shape for an index. Ranking first computes one value per entry
 * from the word's share and its reading, then sorts positions inside each node's exact range. A
 * position outside every exact range stands for itself, and the check holds a table to that same
 * rule.
 */
#include "data/translit/zh_rank_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/fatal.h"
#include "base/total_order.h"
#include "chinese/zh_lattice/word_arc.h"

namespace ime::translit {
namespace {

// Shares below this count as this: a word the lexicon never saw keeps a
// finite value.
constexpr double kShareFloor = 1e-12;

}  // namespace

double rank_value(const format::Lexicon& lexicon, const zh_lattice::ZhReadings& readings, std::uint32_t word,
                  std::string_view code) {
  // A user word skips the lexicon and gets share 0, which the floor turns into ln(1e-12), about
  // -27.6. A unigram value of 50 in a total of 1000000 gives ln(0.00005), about -9.9. The minimum
  // of 1 keeps an empty lexicon from dividing by zero.
  const double share = (word & zh_lattice::kUserWordBit) != 0
                           ? 0.0
                           : static_cast<double>(lexicon.unigram(word)) /
                                 static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return std::log(std::max(share, kShareFloor)) + readings.reading_ln(word, code);
}

double rank_value(const TranslitIndex& entries, const format::Lexicon& lexicon,
                  const zh_lattice::ZhReadings& readings, std::uint32_t position) {
  return rank_value(lexicon, readings, entries.word_at(position), entries.code_at(position));
}

zh_lattice::RankOrder compute_rank_order(const lexical_prefix_index::Index& index, const TranslitIndex& entries,
                                         const format::Lexicon& lexicon, const zh_lattice::ZhReadings& readings) {
  const std::uint32_t n = index.entry_count();
  // Positions of the index are used directly as positions in entries, so both must count the same
  // entries.
  if (n != entries.size()) fatal("lexical prefix index over other entries");
  std::vector<double> value(n);
  for (std::uint32_t p = 0; p < n; ++p) value[p] = rank_value(entries, lexicon, readings, p);
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Exact ranges never share an entry, so sorting each in place sorts it
  // alone.
  for (std::uint32_t i = 0; i < index.node_count(); ++i) {
    const lexical_prefix_index::Node node = index.node(i);
    std::sort(order.begin() + node.exact_start, order.begin() + node.exact_end,
              [&](std::uint32_t a, std::uint32_t b) {
                // Ending on the position leaves no two entries equal, so the unstable sort has
                // just one possible result. Positions 4, 5, 6 with values -9, -7, -9 and words 30,
                // 12, 20 come out as 5, 6, 4.
                const auto by_value = total_order(value[a], value[b]);
                if (by_value != 0) return by_value > 0;
                const std::uint32_t word_a = entries.word_at(a);
                const std::uint32_t word_b = entries.word_at(b);
                return word_a != word_b ? word_a < word_b : a < b;
              });
  }
  std::vector<double> ranked_value(n);
  // Values are rearranged to follow the ranked positions, so row i holds the value of the entry
  // listed in row i.
  for (std::uint32_t i = 0; i < n; ++i) ranked_value[i] = value[order[i]];
  return zh_lattice::RankOrder::of(order, ranked_value);
}

bool rank_order_fits(const zh_lattice::RankOrder& table, const lexical_prefix_index::Index& index) {
  const std::uint32_t n = index.entry_count();
  if (table.size() != n) return false;
  // Each exact range is checked on its own, with a scratch mark per position
  // of the range.
  std::vector<std::uint8_t> named;
  std::uint64_t ranked = 0;
  for (std::uint32_t i = 0; i < index.node_count(); ++i) {
    const lexical_prefix_index::Node node = index.node(i);
    const std::uint32_t size = node.exact_end - node.exact_start;
    if (size == 0) continue;
    ranked += size;
    if (size == 1) {
      if (table.position(node.exact_start) != node.exact_start) return false;
      continue;
    }
    named.assign(size, 0);
    for (std::uint32_t p = node.exact_start; p < node.exact_end; ++p) {
      // One comparison catches both sides: for the range 10 to 13, position 8 wraps to 4294967294
      // and fails just as position 13 does with offset 3.
      const std::uint32_t offset = table.position(p) - node.exact_start;  // wraps below the range
      // As many distinct offsets as the range has places, all below its size, can only be a
      // permutation.
      if (offset >= size || named[offset] != 0) return false;
      named[offset] = 1;
    }
  }
  // Exact ranges do not overlap, so sizes adding up to n mean that every position has been
  // checked, and the second pass over the nodes can be skipped.
  if (ranked == n) return true;
  // Some entries lie in no exact range: those must list themselves.
  std::vector<std::uint8_t> in_range(n, 0);
  for (std::uint32_t i = 0; i < index.node_count(); ++i) {
    const lexical_prefix_index::Node node = index.node(i);
    std::fill(in_range.begin() + node.exact_start, in_range.begin() + node.exact_end, 1);
  }
  for (std::uint32_t p = 0; p < n; ++p) {
    if (in_range[p] == 0 && table.position(p) != p) return false;
  }
  return true;
}

}  // namespace ime::translit
