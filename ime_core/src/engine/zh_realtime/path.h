#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/zh_joint_lm/joint_lm.h"

namespace ime::zh_realtime {

// One sentence hypothesis; shared, never changed once made.
struct Path {
  std::vector<std::size_t> arcs;                     // ordinals, in order
  std::string text;                                  // the display text so far
  zh_lattice::proof_display::PendingBuffer pending;  // emptied at the last position
  zh_joint_lm::JointContext context;                 // after the last arc
  double lm_score = 0;                               // transitions and arc bonuses
  double rank_score = 0;                             // lm_score, with the terminal terms at the last position
  bool single_chars = true;                          // every word is one character
  std::uint8_t mode = 0;                             // OR of the arcs' modes
  std::uint8_t flags = 0;                            // OR of the arcs' marker bits

  // Better first: the higher rank score, then the smaller mode class (mode
  // 1 is class 1, mode 3 class 3, any other 0), then the arcs compared
  // element by element, a proper prefix first.
  static bool before(const Path& a, const Path& b);
};

using SharedPath = std::shared_ptr<const Path>;

// The best paths of one lane at one position, in path order, at most 32.
class Beam {
 public:
  static constexpr std::size_t kWidth = 32;

  const std::vector<SharedPath>& paths() const { return paths_; }
  bool full() const { return paths_.size() >= kWidth; }
  const Path& last() const { return *paths_.back(); }

  // Keeps one path per duplicate: at the last position (terminal) paths
  // with the same text, mode and flags; elsewhere also the same context,
  // pending text and single-character mark. The better stays, the older on
  // a tie; a path that would rank 33rd or later is not kept. True when the
  // width held a path back: this one, or the one it pushed out.
  bool insert(SharedPath path, bool terminal);
  std::vector<SharedPath> take() { return std::move(paths_); }

 private:
  std::vector<SharedPath> paths_;
};

}  // namespace ime::zh_realtime
