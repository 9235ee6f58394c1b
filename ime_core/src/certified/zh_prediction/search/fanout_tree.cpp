/*
 * Stores the tree as one growing vector whose nodes name their parents by index, so a surface is
 * rebuilt by walking upward.
 */
#include "certified/zh_prediction/search/fanout_tree.h"

#include <algorithm>

#include "text/utf8.h"

namespace ime::zh_prediction::search {

FanoutTree::FanoutTree() { nodes_.push_back({std::nullopt, 0, 0, scaled::Interval::one(), 0}); }

std::uint64_t FanoutTree::add_child(std::uint64_t parent, char32_t character, const scaled::Interval& mass) {
  const FanoutNode& from = nodes_[parent];
  const std::uint64_t units = character > 0xFFFF ? 2 : 1;
  // The new node is built from `from` before push_back may reallocate and leave that reference
  // dangling.
  nodes_.push_back({parent, from.characters + 1, from.utf16_units + units, mass, character});
  return nodes_.size() - 1;
}

std::string FanoutTree::surface(std::uint64_t index) const {
  std::u32string reversed;
  // Stops at the parentless root, whose placeholder character stays out; the root itself yields an
  // empty string.
  for (std::optional<std::uint64_t> at = index; nodes_[*at].parent; at = nodes_[*at].parent)
    reversed.push_back(nodes_[*at].character);
  std::reverse(reversed.begin(), reversed.end());
  return utf8::encode(reversed);
}

}  // namespace ime::zh_prediction::search
