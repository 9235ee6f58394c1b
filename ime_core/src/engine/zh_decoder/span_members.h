#pragma once

// The words of one span of the lattice, read best first: each of the span's
// lanes merges the rank order of the trie nodes its paths reach (their
// exact entries, best first at build time) with the user words they offer,
// and folds each word and class into one member, won by the offer the word
// search's fold keeps. A lane is read only as far as it is asked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "chinese/zh_lattice/rank_order.h"
#include "engine/engine/engine.h"
#include "engine/zh_decoder/seen_set.h"
#include "engine/zh_query/span_words.h"

namespace ime::zh_decoder {

using engine::zh_span_words::Offer;

// A span's lanes: classes 0 and 2 share lane 0, class 1 has lane 1 and class
// 3 lane 2; a swapped table adds 3, as the word graph's lanes do.
inline constexpr std::size_t kClassLanes = 3;
std::size_t lane_of_class(std::uint8_t match_class);

// One word and class of a span table, with the offer whose entry won it.
struct Member {
  std::uint32_t id = 0;
  std::uint8_t match_class = 0;
  std::uint8_t table = 0;  // 0 without a swap edge, 1 with one
  std::uint32_t offer = 0;  // into the table's offers
  double value = 0;         // the rank key less the offer's path score
  double key = 0;           // the search's rank key

  // The word, class and table in one number: equal members, equal keys.
  std::uint64_t identity() const {
    return std::uint64_t{id} << 8 | std::uint64_t{table} << 4 | match_class;
  }
};

// The search's rank order: the higher key (total order), then the smaller
// word id, then the smaller class.
bool ranked_before(const Member& a, const Member& b);

// The members of one lane of one span table in rank order, as far as read.
// A word that `excluded` names (the swapped table's words that the table
// without a swap holds) is no member.
class LaneStream {
 public:
  LaneStream(const engine::Engine& engine, const std::vector<Offer>& offers, std::uint8_t table, std::size_t lane,
             std::function<bool(std::uint32_t id)> excluded = {});

  const std::vector<Member>& members() const { return members_; }
  bool exhausted() const { return heads_.empty(); }
  // Reads until `count` members are known, or every one is.
  void read_to(std::size_t count);
  // Reads until a member's key falls below `key`, or every one is known.
  void read_down_to(double key);
  void read_all();

 private:
  // One offer's words not read yet: its exact entries in rank order, or its
  // user and completion words sorted the same way.
  struct Source {
    std::uint32_t offer = 0;
    zh_lattice::RankedRange ranked;
    std::uint64_t offered_end = 0;
    std::vector<std::pair<double, std::uint32_t>> words;  // (value, id), best first
    std::size_t next = 0;
  };
  struct Head {
    double key = 0;
    std::uint32_t id = 0;
    std::uint32_t offer = 0;
    double value = 0;
    std::uint32_t source = 0;
  };

  // Puts the source's next word on the heap, if it has one.
  void push_next(std::uint32_t source);
  // Reads one batch: the heads whose keys chain down within kBatchReach
  // of each other, a word folded over all its offers among them.
  void read_batch();

  const engine::Engine* engine_;
  const std::vector<Offer>* offers_;
  std::uint8_t table_;
  std::function<bool(std::uint32_t)> excluded_;
  std::vector<Source> sources_;
  std::vector<Head> heads_;  // a heap, best first
  std::vector<Member> members_;
  SeenSet folded_;  // identities of the members read
};

}  // namespace ime::zh_decoder
