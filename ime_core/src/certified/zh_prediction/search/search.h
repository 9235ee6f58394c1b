#pragma once

#include <cstdint>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/search/search_limits.h"
#include "certified/zh_prediction/search/search_report.h"
#include "certified/zh_prediction/search/search_source.h"

namespace ime::zh_prediction::search {

inline constexpr const char* kBudgetExceededPopped = "budget_exceeded_popped";
inline constexpr const char* kBudgetExceededGenerated = "budget_exceeded_generated";
inline constexpr const char* kResourceAllocationFailed = "resource_allocation_failed";
inline constexpr const char* kDuplicateSurface = "duplicate_character_surface";
inline constexpr const char* kRefreshedBundleHasNoHead = "refreshed bundle has no head";
inline constexpr const char* kNewBundleHasNoHead = "new bundle has no head";
inline constexpr const char* kRootExceededBound = "prediction root exceeded mixture upper bound";
inline constexpr const char* kExhaustedTree = "exhausted_tree_exact_order_contract_violation";
inline constexpr const char* kRetiredEntry = "pending entry refers to no live bundle or node";

// The `desired` best next words after the host, best first, each with a
// certificate that nothing else the model allows ranks above it.
//
// The search grows a tree of characters best bound first. A surface where a
// word may end and that may be offered becomes a candidate; candidates are
// ranked by marginal gain against those already accepted, and one is
// accepted only once its gain provably beats every other candidate and the
// bound of everything unexplored, by intervals where they separate and by
// exact rationals where they do not. Once `desired` are accepted the search
// goes on only until it knows whether one more legal surface exists.
//
// Always returns a report: an error ends the search with the accepted
// candidates kept and the error text as its failure.
SearchReport search(SearchSource& source, const kernel::Host& host, std::uint64_t desired,
                    const SearchLimits& limits, const ImeQueryToken* token);

}  // namespace ime::zh_prediction::search
