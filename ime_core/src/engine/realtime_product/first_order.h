#pragma once

// The order of a decoder's first words and their start scores, and the
// partial words handed out in that order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/engine/engine.h"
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

  std::size_t slot() const { return slot_; }
  // Nothing personal applies: a word's transition is its n-gram probability
  // after the context alone.
  bool plain() const { return plain_; }

 private:
  StartTransition(std::size_t slot, bool plain) : slot_(slot), plain_(plain) {}

  std::size_t slot_;
  bool plain_;
};

// Whether first word `a` comes before `b`: the higher score, then the arc
// ending later, then the smaller text, then what the arcs mean, then the
// word search's order.
bool first_before(std::span<const zh_realtime::WordArc> arcs, const First& a, const First& b);

// A word of a decoder's lists of first words: the list (the decoder's index)
// and its index there.
struct FirstMember {
  std::uint32_t list = 0;
  std::uint32_t index = 0;
};

using FirstLists = std::vector<std::shared_ptr<const engine::ZhFirstWords>>;
// Makes a member's first arc, the decoder's next, and scores it.
using FirstScorer = std::function<Result<First>(FirstMember member)>;

// The partial words of a decoder (first words that end before the end of
// the keys) handed out one at a time in first-word order, each scored only
// when that order needs it. Without a bound every word is scored at once.
// With one, the words wait in the rank order of their lists' two tables: a
// word's start score is at most the bound's log factor plus its rank key, or
// the bound's floor plus the most any arc of its list scores, whichever is
// more (within twice kBoundMargin), so no word waiting behind a table's
// head scores more than the head's bound; the exceptions, words the bound
// does not cover, are scored at once. `arcs` are the decoder's first arcs,
// which every word scored adds one to.
class PartialWords {
 public:
  struct Bound {
    double log_factor = 0;
    double floor = 0;
  };

  PartialWords() = default;
  // `partial` names the lists of partial words.
  static Result<PartialWords> create(const FirstLists& lists, std::span<const std::uint32_t> partial,
                                     std::optional<Bound> bound, std::span<const FirstMember> exceptions,
                                     const std::vector<zh_realtime::WordArc>& arcs, const FirstScorer& score,
                                     const ImeQueryToken* token);

  // No partial word is left to hand out.
  bool empty() const { return waiting_ == 0; }
  // The next partial word in order, scored; none when none is left.
  Result<std::optional<First>> top(const FirstLists& lists, const std::vector<zh_realtime::WordArc>& arcs,
                                   const FirstScorer& score, const ImeQueryToken* token);
  // Hands out the next partial word; there must be one.
  Result<First> pop(const FirstLists& lists, const std::vector<zh_realtime::WordArc>& arcs,
                    const FirstScorer& score, const ImeQueryToken* token);
  // Some partial word not handed out yet has kFirst* bits `wanted` accepts.
  bool may_come(const std::function<bool(std::uint8_t kinds)>& wanted) const;
  // The partial words of `word` not handed out yet.
  std::vector<FirstMember> waiting_of(const FirstLists& lists, std::uint32_t word) const;
  bool handed_out(FirstMember member) const { return state_[member.list][member.index] == kHanded; }

 private:
  // What became of a word of a list.
  static constexpr std::uint8_t kNotPartial = 0;
  static constexpr std::uint8_t kWaiting = 1;
  static constexpr std::uint8_t kScored = 2;
  static constexpr std::uint8_t kHanded = 3;

  // The words of one table of a list not scored yet, in rank order.
  struct Stream {
    std::uint32_t list = 0;
    std::uint32_t next = 0;
    std::uint32_t end = 0;
    double bound = 0;  // of its head's score
  };
  struct Scored {
    First first;
    FirstMember member;
  };

  Status score_member(FirstMember member, const std::vector<zh_realtime::WordArc>& arcs,
                      const FirstScorer& score);
  // Passes the scored words at the stream's head and bounds the next; false
  // when none is left.
  bool settle(const FirstLists& lists, Stream& stream) const;

  std::optional<Bound> bound_;
  std::vector<std::vector<std::uint8_t>> state_;  // per list and word
  std::vector<Stream> streams_;                   // a heap by bound
  std::vector<Scored> scored_;                    // a heap in first-word order
  std::array<std::size_t, 8> waiting_kinds_{};    // words not handed out, by kFirst* bits
  std::size_t waiting_ = 0;
};

}  // namespace ime::realtime_product
