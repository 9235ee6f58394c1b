#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::search {

// One node of the search tree: the surface its parent's surface followed by
// `character`, and the mass enclosing the probability that the text after
// the cursor begins with that surface.
struct FanoutNode {
  std::optional<std::uint64_t> parent;  // absent for the root
  std::uint64_t characters = 0;         // depth in Unicode scalar values
  std::uint64_t utf16_units = 0;        // depth in UTF-16 units
  scaled::Interval mass;
  char32_t character = 0;  // 0 for the root
};

// The tree a search grows, node 0 being the root of mass [1, 1]. Nodes are
// only appended, so a node number stays valid for the whole search.
class FanoutTree {
 public:
  FanoutTree();

  // Appends the child and returns its number.
  std::uint64_t add_child(std::uint64_t parent, char32_t character, const scaled::Interval& mass);

  const FanoutNode& node(std::uint64_t index) const { return nodes_[index]; }
  std::uint64_t size() const { return nodes_.size(); }
  std::uint64_t bytes() const { return nodes_.capacity() * sizeof(FanoutNode); }

  // The characters from the root to the node, as UTF-8.
  std::string surface(std::uint64_t index) const;

 private:
  std::vector<FanoutNode> nodes_;
};

}  // namespace ime::zh_prediction::search
