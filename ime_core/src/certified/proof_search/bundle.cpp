/*
 * Groups the arcs leaving a position into a binary tree by halving the ordinal list and joining
 * the two bounds on the way back. Each node is appended after its children, so their indices are
 * known when the parent is made.
 */
#include "certified/proof_search/bundle.h"

#include "base/fatal.h"
#include "certified/proof_search/check.h"
#include "certified/proof_search/suffix_bounds.h"

namespace ime::proof_search {
namespace {

const Suffix& child_bound(const Choice& child, std::span<const std::optional<Suffix>> arc_suffixes,
                          const std::vector<Bundle>& bundles) {
  if (!child.is_arc()) return bundles[child.index].suffix;
  const auto& entry = arc_suffixes[child.index];
  if (!entry) fatal("bundle over an arc without a suffix");
  return *entry;
}

}  // namespace

Result<Choice> build_bundle(std::span<const std::uint64_t> ordinals,
                            std::span<const std::optional<Suffix>> arc_suffixes, std::vector<Bundle>& bundles,
                            const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (ordinals.empty()) fatal("bundle over no arcs");
  if (ordinals.size() == 1) return Choice::arc(ordinals.front());
  const std::size_t half = ordinals.size() / 2;
  IME_TRY_ASSIGN(left, build_bundle(ordinals.first(half), arc_suffixes, bundles, token));
  IME_TRY_ASSIGN(right, build_bundle(ordinals.subspan(half), arc_suffixes, bundles, token));
  // child_bound may return a reference into `bundles`, so the join has to finish before push_back
  // can move the list.
  IME_TRY_ASSIGN(suffix,
                 join(child_bound(left, arc_suffixes, bundles), child_bound(right, arc_suffixes, bundles)));
  // Starting from an empty list, ordinals 4, 7, 9 give node 0 over 7 to 9 and node 1, the root,
  // over 4 to 9.
  bundles.push_back({left, right, suffix, ordinals.front(), ordinals.back()});
  return Choice::bundle(bundles.size() - 1);
}

}  // namespace ime::proof_search
