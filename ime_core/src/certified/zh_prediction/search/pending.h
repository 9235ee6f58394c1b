#pragma once

#include <cstdint>
#include <vector>

#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::search {

// An entry of the search heap: something that may still yield candidates,
// with an upper bound on the gain of anything found below it.
struct Pending {
  enum class Kind : std::uint64_t { kRoot = 0, kNode = 1, kBundle = 2 };

  Kind kind = Kind::kRoot;
  std::uint64_t index = 0;  // node number (kNode) or bundle slot (kBundle)
  scaled::Bound bound;
  // 0 for the root, the node number, or the bundle's slot + 1.
  std::uint64_t sequence = 0;
  char32_t character = 0;  // the node's character, or the bundle head's
};

// Whether `a` pops after `b`: the larger bound pops first, then the smaller
// sequence number, then the smaller character. Kind and index play no part.
bool pops_after(const Pending& a, const Pending& b);

// The search's frontier: a max-heap in the order above.
class PendingHeap {
 public:
  void push(const Pending& entry);
  Pending pop();
  const Pending& top() const { return entries_.front(); }
  bool empty() const { return entries_.empty(); }
  std::uint64_t bytes() const { return entries_.capacity() * sizeof(Pending); }

 private:
  std::vector<Pending> entries_;
};

}  // namespace ime::zh_prediction::search
