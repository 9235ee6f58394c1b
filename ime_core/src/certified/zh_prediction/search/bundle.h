#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "certified/zh_prediction/scaled/bound.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_counters.h"

namespace ime::zh_prediction::search {

inline constexpr const char* kUnresolvedFanoutHead = "unresolved fanout head";
inline constexpr const char* kBundleSupportUnderflow = "bundle support underflow";
inline constexpr const char* kBundleSupportDisagrees = "bundle support count disagrees with complete streams";

// A child of an expanded node: the character that extends it, the mass of
// the extended surface and that mass's gain bound.
struct BundleChild {
  char32_t character = 0;
  scaled::Interval mass;
  scaled::Bound bound;
};

// The children of one expanded node, handed out one at a time by
// non-increasing bound (equal bounds: smaller character first) without
// materialising them all, so that a node with thousands of children costs
// the search one heap entry and bounded memory.
//
// Two streams feed it. The root's explicit characters are seen through a
// window of the best 16 not yet handed out; a refill rescans them all and
// keeps the 16 that come after the last one popped. The static list is
// walked in its stored order, descending frequency, along which bounds never
// rise; its characters that are also explicit were handed out with their
// explicit weight and are skipped. A character above U+FFFF takes two UTF-16
// units and is left out when fewer remain.
//
// While fresh, the head is the best child left, and its bound bounds every
// child left. A pop settles the next head itself when both streams allow;
// otherwise the bundle turns stale, keeping the popped child as its head
// (still a bound on every child left), until `refresh` settles it with the
// root. The bundle keeps no reference to the root: every call that needs it
// is given the root the bundle was created over.
class Bundle {
 public:
  static constexpr std::size_t kWindowSize = 16;

  // The bundle of a node with its first head settled, or none when no child
  // fits the UTF-16 units left (the root's support counts say so).
  static Result<std::optional<Bundle>> create(std::uint64_t node, const kernel::Root& root,
                                              const scaled::Interval& node_mass, std::uint64_t utf16_budget,
                                              std::uint64_t sequence, const ImeQueryToken* token,
                                              SearchCounters& counters);

  // Settles the head, refilling the window when it is used up and taking
  // the next static child when there is none.
  Status refresh(const kernel::Root& root, const ImeQueryToken* token, SearchCounters& counters);

  // Hands out the head of a fresh bundle with children left.
  Result<BundleChild> pop(const ImeQueryToken* token, SearchCounters& counters);

  std::uint64_t node() const { return node_; }
  std::uint64_t sequence() const { return sequence_; }
  // Children not yet handed out.
  std::uint64_t support() const { return support_; }
  bool fresh() const { return fresh_; }
  // Fresh: the best child left, none when there is none. Stale: the child
  // popped last.
  const std::optional<BundleChild>& head() const { return head_; }

 private:
  Bundle(std::uint64_t node, const scaled::Interval& node_mass, std::uint64_t utf16_budget,
         std::uint64_t sequence)
      : node_(node), sequence_(sequence), node_mass_(node_mass), utf16_budget_(utf16_budget) {}

  bool fits(char32_t character) const;
  BundleChild child(char32_t character, const scaled::Interval& probability) const;
  Status refill_window(const kernel::Root& root, const ImeQueryToken* token, SearchCounters& counters);
  Status advance_static(const kernel::Root& root, const ImeQueryToken* token, SearchCounters& counters);
  // Whether the head can be settled without the root.
  bool settleable() const;
  // Takes the better of the window's next child and the static head.
  Status settle();

  std::uint64_t node_;
  std::uint64_t sequence_;
  scaled::Interval node_mass_;
  std::uint64_t utf16_budget_;
  std::uint64_t support_ = 0;

  std::vector<BundleChild> window_;    // best first
  std::size_t consumed_ = 0;           // window children already handed out
  bool observed_complete_ = false;     // the last fill held every observed child left
  std::optional<BundleChild> cursor_;  // the observed child popped last

  std::size_t static_position_ = 0;  // next entry of the static list
  std::optional<BundleChild> static_head_;
  bool static_exhausted_ = false;

  std::optional<BundleChild> head_;
  bool head_observed_ = false;
  bool fresh_ = false;
};

}  // namespace ime::zh_prediction::search
