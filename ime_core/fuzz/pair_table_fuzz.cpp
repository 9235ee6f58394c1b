// Fuzz target of the pair table of a probability lexicon. The input is the
// header's word, context and row counts (three u32) and then the table; it
// is refused or accepted. In an accepted table every context's rows ascend
// below the word count and sum to at most the scale, a lookup finds each row
// as the walk read it and no word between two rows, and the rows written
// again by the writer read back the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "data/format/lexicon_layout.h"
#include "data/format/pair_table.h"
#include "fuzz_support.h"
#include "pair_table_writer.h"

namespace {

using namespace ime;

constexpr std::size_t kCounts = 12;
// Words looked up, so that one input stays quick.
constexpr std::uint32_t kLookups = 4096;

using ContextRows = std::map<std::uint32_t, std::vector<tolv::tools::PairRow>>;

// Every context's rows, checked as the walk reads them.
ContextRows read_rows(const format::PairTable& table, std::uint32_t words) {
  ContextRows out;
  const std::uint8_t* ids = table.context_ids();
  for (std::uint32_t j = 0; j < table.contexts(); ++j) {
    const format::PairBlock block = table.block_of(j);
    std::vector<tolv::tools::PairRow>& rows = out[load_le<std::uint32_t>(ids + 4ULL * j)];
    std::uint64_t sum = 0;
    for (const format::Row row : block) {
      FUZZ_REQUIRE(row.word_id < words && (rows.empty() || row.word_id > rows.back().word));
      FUZZ_REQUIRE(row.value >= 1 && row.value <= format::kProbabilityScale);
      sum += row.value;
      rows.push_back({row.word_id, row.value});
    }
    FUZZ_REQUIRE(rows.size() == block.size() && !rows.empty() && sum <= format::kProbabilityScale);
    std::uint32_t lookups = 0;
    for (std::size_t r = 0; r < rows.size() && lookups < kLookups; ++r, lookups += 2) {
      FUZZ_REQUIRE(block.find(rows[r].word) == rows[r].value);
      const std::uint32_t between = rows[r].word + 1;
      if (r + 1 < rows.size() ? between < rows[r + 1].word : between < words)
        FUZZ_REQUIRE(!block.find(between));
    }
    if (rows.front().word > 0) FUZZ_REQUIRE(!block.find(0));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kCounts) return 0;
  const std::uint32_t words = load_le<std::uint32_t>(data);
  const std::uint32_t contexts = load_le<std::uint32_t>(data + 4);
  const std::uint32_t rows = load_le<std::uint32_t>(data + 8);
  const std::span<const std::uint8_t> bytes(data + kCounts, size - kCounts);
  const auto table = format::PairTable::parse(bytes, words, contexts, rows, format::kProbabilityScale);
  if (!table) return 0;
  const ContextRows read = read_rows(*table, words);

  // Written again: a table holds at most as many distinct values as levels,
  // and so few make levels of their own; every row keeps its value.
  const auto encoded = tolv::tools::encode_pair_table(read, {}, format::kProbabilityScale);
  FUZZ_REQUIRE(encoded.ok());
  const auto again = format::PairTable::parse(encoded->bytes, words, encoded->contexts, encoded->rows,
                                              format::kProbabilityScale);
  FUZZ_REQUIRE(again.ok() && again->contexts() == table->contexts());
  const ContextRows reread = read_rows(*again, words);
  FUZZ_REQUIRE(reread.size() == read.size());
  for (const auto& [context, list] : read) {
    const auto& other = reread.at(context);
    FUZZ_REQUIRE(other.size() == list.size());
    for (std::size_t r = 0; r < list.size(); ++r)
      FUZZ_REQUIRE(other[r].word == list[r].word && other[r].value == list[r].value);
  }
  return 0;
}
