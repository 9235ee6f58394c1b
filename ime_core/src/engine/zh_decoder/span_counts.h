#pragma once

// The sizes of the complete lists of a composition's spans, so that an arc's
// position in its query's complete canonical list (the spans in order of
// start, then end) is the sum of the spans before its own plus its place in
// its span: per start a short list by end, and the starts' totals in a
// Fenwick tree, so a key that changes the spans of many starts, and a
// frozen arc that asks for the sum before it, each cost a logarithm per
// start.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ime::zh_decoder {

class SpanCounts {
 public:
  // The span's list holds `count` arcs (0 for none); replaces its count.
  void set(std::size_t start, std::size_t end, std::uint32_t count);
  // Forgets every span that ends at `from` or later.
  void drop_from(std::size_t from);
  // The arcs of every span before (start, end).
  std::uint64_t before(std::size_t start, std::size_t end) const;
  void clear();

  // The same counts, however they were set.
  bool same_as(const SpanCounts& other) const;

 private:
  // Adds `delta` to the total of `start` in the tree, growing it as needed.
  void add_total(std::size_t start, std::int64_t delta);
  std::uint64_t totals_before(std::size_t start) const;

  std::vector<std::vector<std::pair<std::size_t, std::uint32_t>>> by_start_;  // (end, count), ascending
  std::vector<std::int64_t> tree_;  // Fenwick tree over starts, 1-based
};

}  // namespace ime::zh_decoder
