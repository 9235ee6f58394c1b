#pragma once

#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/kernel_source.h"

namespace ime::zh_prediction::search {

// The prediction source as the search sees it: the kernel's model, plus the
// two things only the search asks, a clean slate per query and the test
// whether a word may be offered at all.
class SearchSource : public kernel::KernelSource {
 public:
  // Forgets everything a previous query left: the kernel's observation, row
  // caches and per-query counters.
  virtual void reset_query() = 0;

  // Whether the word may be offered after the filter text (block lists,
  // rejected candidates, entries blocking it after the filter's end). Fails
  // only with "cancelled".
  virtual Result<bool> legal_surface_controlled(std::string_view word, std::string_view filter,
                                                const ImeQueryToken* token) = 0;
};

}  // namespace ime::zh_prediction::search
