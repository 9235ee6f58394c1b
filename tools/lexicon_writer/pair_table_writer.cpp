/*
 * Turns bigram rows into the bytes of a pair table. One list of levels is chosen from the
 * coefficients of all contexts together, and each context's rows are then coded as indexes into
 * it. The coded rows form a block that is stored once, however many contexts produce the same
 * bytes, and an alias takes the block number already recorded for its target. The levels must be
 * ascending and free of duplicates, because coding finds them by binary search and treats the next
 * lower index as the next smaller level.
 */
#include "pair_table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/little_endian.h"
#include "data/format/pair_table.h"

namespace tolv::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A code is stored in a single byte, so level indexes have to stay within 0 to 255.
constexpr std::size_t kLevels = ime::format::kMaxPairLevels;
// Enough rounds of Lloyd's iterations for the levels to settle.
constexpr int kLloydRounds = 16;

// Seven bits go into each byte, lowest first, and the top bit marks that more follow: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void put_varint(Bytes& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Block order is row count, one code byte per row, group starts, then word ids. Rows must be
// strictly ascending by word, since a repeated word would make the gap below wrap around.
Bytes encode_block(std::span<const PairRow> rows, std::span<const std::uint8_t> codes) {
  constexpr std::uint32_t kGroup = ime::format::kPairGroupRows;
  Bytes ids;
  std::vector<std::uint32_t> starts;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r % kGroup == 0) {
      // The first group starts at 0, so only later starts are kept; they count from the beginning
      // of the ids, not of the block.
      if (r > 0) starts.push_back(static_cast<std::uint32_t>(ids.size()));
      put_varint(ids, rows[r].word);
    } else {
      // Inside a group the gap less one is stored, so words 5, 6, 9 become 5, 0, 2. A group's
      // first word is whole, which lets decoding begin there.
      put_varint(ids, rows[r].word - rows[r - 1].word - 1);
    }
  }
  Bytes block;
  put_varint(block, static_cast<std::uint32_t>(rows.size()));
  block.insert(block.end(), codes.begin(), codes.end());
  for (const std::uint32_t start : starts) ime::append_le(block, start);
  block.insert(block.end(), ids.begin(), ids.end());
  return block;
}

}  // namespace

std::vector<std::uint32_t> pair_levels(std::span<const std::uint32_t> coefficients, std::uint32_t scale) {
  std::vector<std::uint32_t> sorted(coefficients.begin(), coefficients.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::uint32_t> distinct = sorted;
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // With few distinct values every coefficient is its own level and coding loses nothing. Empty
  // input also leaves here, before the quantiles index into the logarithms.
  if (distinct.size() <= kLevels) return distinct;

  // Repeated coefficients stay in, so frequent values pull the levels towards them. A coefficient
  // of 0 would put minus infinity into the sums.
  std::vector<double> logs(sorted.size());
  std::vector<double> sums(sorted.size() + 1, 0.0);  // prefix sums of the logarithms
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    logs[i] = std::log(static_cast<double>(sorted[i]));
    sums[i + 1] = sums[i] + logs[i];
  }
  std::vector<double> centres(kLevels);
  // Each centre starts in the middle of its equal share of the sorted values: with 1024 values,
  // the first two centres take indexes 2 and 6.
  for (std::size_t k = 0; k < kLevels; ++k) centres[k] = logs[(2 * k + 1) * logs.size() / (2 * kLevels)];
  for (int round = 0; round < kLloydRounds; ++round) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < kLevels; ++k) {
      // In sorted order the values nearest a centre form one run, ending at the midpoint to the
      // next centre; the last centre takes the rest.
      const std::size_t to =
          k + 1 == kLevels
              ? logs.size()
              : static_cast<std::size_t>(std::lower_bound(logs.begin() + static_cast<std::ptrdiff_t>(from),
                                                          logs.end(), (centres[k] + centres[k + 1]) / 2) -
                                         logs.begin());
      // The prefix sums give the mean without another pass over the run. A centre whose run is
      // empty keeps its place, which also avoids a division by zero.
      if (to > from) centres[k] = (sums[to] - sums[from]) / static_cast<double>(to - from);
      from = to;
    }
  }
  std::vector<std::uint32_t> levels;
  for (const double centre : centres)
    levels.push_back(
        static_cast<std::uint32_t>(std::clamp(std::round(std::exp(centre)), 1.0, double(scale))));
  // Neighbouring small centres can round to the same integer, so fewer than 256 levels may come
  // back.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

// The rounding error is carried from row to row. With levels 10 and 20 and two rows of 14, the
// first takes 10; the second then aims at 14 + 14 - 10 = 18 and takes 20.
ime::Result<std::vector<std::uint8_t>> quantised_codes(std::span<const PairRow> rows,
                                                       std::span<const std::uint32_t> levels,
                                                       std::uint32_t scale) {
  if (levels.empty() || levels.size() > kLevels) return ime::fail("pair table: 1 to 256 levels");
  std::vector<std::uint8_t> codes(rows.size());
  std::int64_t exact = 0;
  std::int64_t quantised = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::int64_t value = rows[r].value;
    const auto above = std::lower_bound(levels.begin(), levels.end(), rows[r].value);
    std::size_t code =
        above == levels.end() ? levels.size() - 1 : static_cast<std::size_t>(above - levels.begin());
    // A value equal to a level keeps it whatever error has built up, and a value below the first
    // level can only take code 0. One above the last level chooses between the last two.
    if (code > 0 && (above == levels.end() || *above != rows[r].value)) {
      // Of the two levels around the value, the one that keeps the sums
      // nearest; the lower one on a tie.
      const std::int64_t low = levels[code - 1];
      const std::int64_t high = levels[code];
      const std::int64_t target = exact + value - quantised;
      if (std::llabs(target - low) <= std::llabs(target - high)) --code;
    }
    codes[r] = static_cast<std::uint8_t>(code);
    exact += value;
    quantised += levels[code];
  }
  // Each pass lowers one code by one, so the loop ends. On equal codes the earliest row steps
  // down: levels 10 and 20 with codes 1, 1 and scale 30 go from 40 to 30 by lowering the first
  // row.
  while (quantised > scale) {
    std::size_t largest = rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (codes[r] > 0 && (largest == rows.size() || codes[r] > codes[largest])) largest = r;
    if (largest == rows.size())
      return ime::fail("pair table: a context's rows exceed the scale at the lowest level");
    // The sum has to be adjusted while the old code is still in place.
    quantised -= static_cast<std::int64_t>(levels[codes[largest]]) - levels[codes[largest] - 1];
    --codes[largest];
  }
  return codes;
}

ime::Result<EncodedPairTable> encode_pair_table(const std::map<std::uint32_t, std::vector<PairRow>>& contexts,
                                                const std::map<std::uint32_t, std::uint32_t>& aliases,
                                                std::uint32_t scale) {
  std::vector<std::uint32_t> coefficients;
  for (const auto& [context, rows] : contexts) {
    if (rows.empty()) return ime::fail("pair table: a context without rows");
    for (const PairRow& row : rows) coefficients.push_back(row.value);
  }
  const std::vector<std::uint32_t> levels = pair_levels(coefficients, scale);

  // The block bytes are the map's keys, and map nodes don't move on insertion, so the pointers in
  // `blocks` stay valid and keep the order of first appearance.
  std::map<Bytes, std::uint32_t> block_of_bytes;
  std::vector<const Bytes*> blocks;
  std::map<std::uint32_t, std::uint32_t> block_of_context;
  EncodedPairTable out;
  for (const auto& [context, rows] : contexts) {
    IME_TRY_ASSIGN(codes, quantised_codes(rows, levels, scale));
    auto [found, fresh] =
        block_of_bytes.emplace(encode_block(rows, codes), static_cast<std::uint32_t>(blocks.size()));
    if (fresh) {
      blocks.push_back(&found->first);
      out.rows += static_cast<std::uint32_t>(rows.size());
    }
    block_of_context[context] = found->second;
  }
  for (const auto& [alias, context] : aliases) {
    const auto target = block_of_context.find(context);
    if (target == block_of_context.end() || contexts.contains(alias))
      return ime::fail("pair table: an alias of a context without rows, or of one with rows of its own");
    block_of_context.emplace(alias, target->second);
  }

  std::uint32_t length = 0;
  for (const Bytes* block : blocks) length += static_cast<std::uint32_t>(block->size());
  Bytes& bytes = out.bytes;
  ime::append_le(bytes, static_cast<std::uint32_t>(levels.size()));
  ime::append_le(bytes, static_cast<std::uint32_t>(blocks.size()));
  ime::append_le(bytes, length);
  for (const std::uint32_t level : levels) ime::append_le(bytes, level);
  // Both loops walk the same ordered map, so the n-th block number belongs to the n-th context id,
  // and the ids come out ascending.
  for (const auto& [context, block] : block_of_context) ime::append_le(bytes, context);
  for (const auto& [context, block] : block_of_context) ime::append_le(bytes, block);
  // There is one offset more than there are blocks, so each block ends where the next begins:
  // sizes 7 and 4 give 0, 7, 11.
  std::uint32_t start = 0;
  ime::append_le(bytes, start);
  for (const Bytes* block : blocks) {
    start += static_cast<std::uint32_t>(block->size());
    ime::append_le(bytes, start);
  }
  for (const Bytes* block : blocks) bytes.insert(bytes.end(), block->begin(), block->end());
  out.contexts = static_cast<std::uint32_t>(block_of_context.size());
  return out;
}

}  // namespace tolv::tools
