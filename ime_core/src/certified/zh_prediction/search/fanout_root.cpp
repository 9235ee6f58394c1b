/*
 * Keeps one prepared root and rebuilds it when a different node is asked for, by advancing the
 * host over that node's surface.
 */
#include "certified/zh_prediction/search/fanout_root.h"

#include <utility>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"

namespace ime::zh_prediction::search {

Result<const kernel::Root*> RootCache::fanout_root(kernel::KernelSource& source, const kernel::Host& host,
                                                   const FanoutTree& tree, std::uint64_t node,
                                                   kernel::KernelStats& stats, SearchCounters& counters,
                                                   const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (node_ == node) {
    saturating_add(counters.root_cache_hits);
    return &root_;
  }
  IME_TRY_ASSIGN(advanced, host.advance(tree.surface(node)));
  IME_TRY_ASSIGN(root, kernel::prepare(source, advanced, stats, token));
  // Both steps that can fail come before these assignments, so an error leaves the old root still
  // paired with its own node number.
  root_ = std::move(root);
  node_ = node;
  return &root_;
}

}  // namespace ime::zh_prediction::search
