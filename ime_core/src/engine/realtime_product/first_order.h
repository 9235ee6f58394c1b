#pragma once

// The order of a decoder's first words and their start scores.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/zh_joint_lm/joint_lm.h"
#include "engine/zh_realtime/decode.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {

using QueryDomain = zh_realtime::QueryDomain<zh_joint_lm::ProofLm>;

// A scored first word.
struct First {
  std::size_t arc = 0;  // index into the decoder's first arcs
  double score = 0;
};

// The transition of a first word after the query's context, bit for bit the
// model's. Where nothing personal applies at the start (no dictionary or
// context evidence counts, no signed weights), the model scores a word as its
// n-gram probability there through the static base, so that is computed
// directly instead of preparing each word.
class StartTransition {
 public:
  static Result<StartTransition> create(QueryDomain& domain, const ImeQueryToken* token);
  Result<double> operator()(QueryDomain& domain, std::uint32_t word, const ImeQueryToken* token) const;

 private:
  StartTransition(std::size_t slot, bool plain) : slot_(slot), plain_(plain) {}

  std::size_t slot_;
  bool plain_;
};

// Whether first word `a` comes before `b`: the higher score, then the arc
// ending later, then the smaller text, then what the arcs mean, then the
// word search's order.
bool first_before(std::span<const zh_realtime::WordArc> arcs, const First& a, const First& b);

// First words handed out one at a time in that order; only the ones taken
// are ever ordered among the rest.
class FirstQueue {
 public:
  FirstQueue() = default;
  FirstQueue(std::span<const zh_realtime::WordArc> arcs, std::vector<First> firsts);

  bool empty() const { return heap_.empty(); }
  // The first words not handed out yet, in no order.
  std::span<const First> waiting() const { return heap_; }
  const First& top() const { return heap_.front(); }
  First pop(std::span<const zh_realtime::WordArc> arcs);

 private:
  std::vector<First> heap_;
};

}  // namespace ime::realtime_product
