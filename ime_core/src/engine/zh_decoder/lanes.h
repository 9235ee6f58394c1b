#pragma once

// The lanes of the lattice: per position of the word graph, six lanes of at
// most 32 sentence hypotheses, each a small record of its last arc, its
// scores, its context's slot and the path it extends, in one arena for the
// composition. A key fills only the positions its graph changed, each by
// pulling the pairs of the hypotheses at every start with an arc into it and
// those arcs, best bound first, until no pair left can enter a lane. The
// positions before keep their lanes, and their hypotheses keep the contexts
// and bounds they were given. Whatever the order of the pairs, a lane keeps
// the best 32 of them that no better one duplicates, in path order, so the
// sentences are those of a decode from left to right.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "data/zh_segmentation/segmentation.h"
#include "engine/zh_decoder/carried_prior.h"
#include "engine/zh_joint_lm/joint_lm.h"
#include "engine/zh_realtime/complete_score.h"
#include "engine/zh_realtime/decode.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/pairs.h"
#include "engine/zh_realtime/transition_bound.h"

namespace ime::zh_decoder {

using Domain = zh_realtime::QueryDomain<zh_joint_lm::ProofLm>;

// One hypothesis: the path that ends with `arc` after the path `parent`.
struct PathRecord {
  std::uint32_t parent = 0;
  std::uint32_t arc = 0;  // the word graph's ordinal
  double lm = 0;          // transitions and arc bonuses
  double rank = 0;        // lm, with the terminal terms at the last position
  std::uint64_t text = 0;  // hash of the display text (at the last position, all of it)
  std::uint32_t slot = 0;  // of its context, once prepared
  std::uint16_t arcs = 0;
  std::uint8_t mode = 0;
  std::uint8_t flags = 0;
  bool single_chars = true;
  bool prepared = false;  // `slot` holds its context's slot
  std::uint32_t prior = CarriedPrior::kRoot;  // the carried segmentation prior's state
};

class Lanes {
 public:
  // The decode of zh_realtime::decode over the domain's graph, whose arcs
  // come by their end (a lattice's graph), going on from the lanes of the
  // positions that the graph left as they were since the last decode with
  // the same display and focus; the domain must be the one of that decode
  // (its slots stay the lanes'), which the caller ensures by clearing the
  // lanes with it. Nothing is kept when it fails.
  // `prior_table` is the table that `segmentation_prior` weighs a sentence
  // by, none when the prior is 0: the lanes carry the prior along each path
  // and ask `segmentation_prior` only where the table's own computation
  // decides.
  Result<zh_realtime::Decoded> decode(Domain& domain, const zh_lattice::proof_display::DisplayTransducer* display,
                                      const zh_realtime::CompleteScore& complete, std::optional<std::size_t> focus,
                                      const zh_segmentation::Segmentation* prior_table,
                                      const zh_realtime::SegmentationPrior& segmentation_prior,
                                      const zh_realtime::DictionaryPrior& dictionary_prior,
                                      const ImeQueryToken* token);
  void clear();
  // Every later decode scores every pair and offers them in an order drawn
  // from `seed`: slower, and the same lanes.
  void shuffle_pairs(std::uint64_t seed) { shuffled_ = seed; }
  // Every later decode works out the segmentation prior of every sentence
  // both ways, carried and whole, and counts where they differ.
  struct PriorChecks {
    std::size_t compared = 0;
    std::size_t differed = 0;
  };
  void check_priors() { priors_checked_.emplace(); }
  const std::optional<PriorChecks>& prior_checks() const { return priors_checked_; }

  // Whether both hold the same lanes and sentences.
  bool same_as(const Lanes& other) const;

 private:
  using Support = zh_realtime::pairs::Support;
  using Lane = std::vector<std::uint32_t>;  // records in path order

  struct Position {
    std::uint32_t first_record = 0;  // the arena's size before the position was filled
    std::size_t first_prior = 0;     // the carried prior's states before it
    std::array<Lane, zh_realtime::kLanes> lanes;
    // As a start: its hypotheses in path order with their bounds, made
    // when first asked.
    bool started = false;
    std::vector<std::uint32_t> hypotheses;
    std::vector<double> raised;  // lm score plus the log factor of the context
    std::vector<std::uint32_t> by_raised;
    bool bounded = true;  // every context has a log factor
    double least_factor = 0;
  };

  class Fill;

  Status start(Domain& domain, std::size_t position, const ImeQueryToken* token);
  Result<std::size_t> slot_of(Domain& domain, std::uint32_t record, const ImeQueryToken* token);
  zh_joint_lm::JointContext context_of(const Domain& domain, std::uint32_t record) const;
  // The display text of a record's path, terminal ones with their rest.
  std::string text_of(std::uint32_t record) const;
  std::vector<std::size_t> arcs_of(std::uint32_t record) const;
  void arcs_of(std::uint32_t record, std::vector<std::size_t>& arcs) const;
  bool before(std::uint32_t a, std::uint32_t b) const;
  bool duplicates(const Domain& domain, std::uint32_t kept, std::uint32_t made, bool terminal) const;
  // Keeps the record in the lane unless a full lane or a better duplicate
  // holds it back; true when the width held a path back.
  bool insert(const Domain& domain, Lane& lane, std::uint32_t record, bool terminal);
  Result<zh_realtime::WordBound> word_bound(const Domain& domain, std::uint32_t word);

  std::shared_ptr<const zh_realtime::Graph> graph_;
  std::size_t revision_ = 0;
  bool displayed_ = false;  // the lanes were made under a display transducer
  std::optional<std::size_t> focus_;
  std::vector<PathRecord> records_;
  // Per record, kept only under a display transducer: the display text its
  // arc added and the scalars pending after it.
  std::vector<std::string> shown_;
  std::vector<zh_lattice::proof_display::PendingBuffer> pending_;
  // The full display text of the records of the last position.
  std::unordered_map<std::uint32_t, std::string> finished_;
  std::vector<Position> positions_;
  std::optional<CarriedPrior> carried_;
  const zh_segmentation::Segmentation* prior_table_ = nullptr;
  std::vector<std::optional<double>> forward_;  // per arc that covers the focus
  // Per context slot, its log factor, and per word, what bounds it; both
  // hold for the domain's whole life.
  std::vector<std::optional<std::optional<double>>> factors_;
  std::unordered_map<std::uint32_t, zh_realtime::WordBound> words_;
  std::optional<double> floor_;
  std::unordered_map<std::uint64_t, double> transitions_;
  std::optional<std::uint64_t> shuffled_;  // the state of the pairs' draw
  std::optional<PriorChecks> priors_checked_;
};

}  // namespace ime::zh_decoder
