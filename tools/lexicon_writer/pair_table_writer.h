#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "base/result.h"

namespace tolv::tools {

struct PairRow {
  std::uint32_t word;
  std::uint32_t value;  // coefficient over the probability scale
};

// The levels of a pair table for these coefficients (each from 1 to the
// scale): the distinct values themselves when there are at most 256,
// otherwise 256 levels placed by the coefficients' logarithms (quantiles
// refined by Lloyd's iterations, each level the geometric mean of the
// coefficients nearest it), ascending.
std::vector<std::uint32_t> pair_levels(std::span<const std::uint32_t> coefficients, std::uint32_t scale);

// The level codes of one context's rows (ascending by word): each row takes
// the level just below or just above its coefficient, whichever keeps the
// sum of the rows so far nearest the sum of their coefficients; rows then
// step down a level, the largest first, while the sum exceeds the scale.
ime::Result<std::vector<std::uint8_t>> quantised_codes(std::span<const PairRow> rows,
                                                       std::span<const std::uint32_t> levels,
                                                       std::uint32_t scale);

// The pair table of the rows of each context (by context word id, rows
// ascending by word) and of the contexts that share another's rows (alias
// -> context with rows), as data/format/pair_table.md lays it out; contexts
// with equal rows after quantisation share one block. Also the number of
// rows its blocks hold.
struct EncodedPairTable {
  std::vector<std::uint8_t> bytes;
  std::uint32_t contexts = 0;
  std::uint32_t rows = 0;
};
ime::Result<EncodedPairTable> encode_pair_table(const std::map<std::uint32_t, std::vector<PairRow>>& contexts,
                                                const std::map<std::uint32_t, std::uint32_t>& aliases,
                                                std::uint32_t scale);

}  // namespace tolv::tools
