#include "engine/zh_decoder/span_counts.h"

#include <cstdint>
#include <map>
#include <random>
#include <utility>

#include <gtest/gtest.h>

namespace ime::zh_decoder {
namespace {

// The arcs of the spans before (start, end), counted one by one.
std::uint64_t counted_before(const std::map<std::pair<std::size_t, std::size_t>, std::uint32_t>& spans,
                             std::size_t start, std::size_t end) {
  std::uint64_t sum = 0;
  for (const auto& [span, count] : spans)
    if (span < std::pair(start, end)) sum += count;
  return sum;
}

// Spans come and go as keys are typed and taken back, past every size the
// tree grows to; every sum agrees with counting the spans.
TEST(SpanCounts, SumsTheSpansBeforeAsSpansComeAndGo) {
  std::mt19937_64 draw(7);
  SpanCounts counts;
  std::map<std::pair<std::size_t, std::size_t>, std::uint32_t> spans;
  std::size_t end_node = 1;
  for (int key = 0; key < 400; ++key) {
    if (draw() % 4 == 0 && end_node > 1) {
      // Taken back: the spans ending at the kept part's end or later go.
      const std::size_t from = 1 + draw() % end_node;
      counts.drop_from(from);
      std::erase_if(spans, [&](const auto& item) { return item.first.second >= from; });
      end_node = from;
      continue;
    }
    ++end_node;
    for (std::size_t start = end_node > 9 ? end_node - 9 : 0; start < end_node; ++start) {
      const auto count = static_cast<std::uint32_t>(draw() % 5 == 0 ? 0 : draw() % 2000);
      counts.set(start, end_node, count);
      if (count == 0)
        spans.erase({start, end_node});
      else
        spans[{start, end_node}] = count;
    }
    for (int probe = 0; probe < 8; ++probe) {
      const std::size_t start = draw() % (end_node + 2);
      const std::size_t end = start + 1 + draw() % 10;
      ASSERT_EQ(counts.before(start, end), counted_before(spans, start, end)) << start << ' ' << end;
    }
  }
}

TEST(SpanCounts, ASpanSetAgainReplacesItsCount) {
  SpanCounts counts;
  counts.set(0, 2, 5);
  counts.set(1, 3, 7);
  counts.set(0, 2, 9);
  EXPECT_EQ(counts.before(1, 3), 9u);
  EXPECT_EQ(counts.before(2, 3), 16u);
  counts.set(0, 2, 0);
  EXPECT_EQ(counts.before(2, 3), 7u);
  SpanCounts same;
  same.set(1, 3, 7);
  EXPECT_TRUE(counts.same_as(same));
}

}  // namespace
}  // namespace ime::zh_decoder
