#pragma once

#include <cstdint>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "certified/zh_prediction/search/bundle.h"

namespace ime::zh_prediction::search {

// One pop of a complete enumeration: the child handed out and the support
// count just before.
struct FanoutRow {
  BundleChild child;
  std::uint64_t support = 0;
};

// Every child of the root in the order a bundle hands them out, from a node
// of mass 1/3 (inexact, so that the rounding of every mass shows), refreshing
// whenever a pop leaves the bundle stale and once more at the end, where no
// child may be left. For validating the bundle against an independent
// enumeration.
Result<std::vector<FanoutRow>> validation_fanout(const kernel::Root& root, std::uint64_t utf16_budget,
                                                 const ImeQueryToken* token);

}  // namespace ime::zh_prediction::search
