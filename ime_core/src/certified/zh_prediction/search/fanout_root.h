#pragma once

#include <cstdint>
#include <optional>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "certified/zh_prediction/search/fanout_tree.h"
#include "certified/zh_prediction/search/search_counters.h"

namespace ime::zh_prediction::search {

// The prepared root of the last node asked for: consecutive pops often come
// from the same node, and preparing a root replays the kernel's lattice.
class RootCache {
 public:
  // The root of the host followed by the node's surface. The reference is
  // valid until the next call.
  Result<const kernel::Root*> fanout_root(kernel::KernelSource& source, const kernel::Host& host,
                                          const FanoutTree& tree, std::uint64_t node,
                                          kernel::KernelStats& stats, SearchCounters& counters,
                                          const ImeQueryToken* token);

 private:
  std::optional<std::uint64_t> node_;
  kernel::Root root_;
};

}  // namespace ime::zh_prediction::search
