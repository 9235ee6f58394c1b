/*
 * Merges a node's explicit and static children into one sequence ordered by gain bound, keeping
 * only a small part of them in memory. create counts the children that fit and calls refresh,
 * which loads whichever stream lacks a next child and then settles the head. pop consumes that
 * head and settles again if it can do so without the root; otherwise refresh must run before the
 * next pop. The support count is checked against the streams at each settle, so a miscounted or
 * lost child surfaces as a failure.
 */
#include "certified/zh_prediction/search/bundle.h"

#include <algorithm>
#include <utility>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/search/gain_bound.h"

namespace ime::zh_prediction::search {
namespace {

using scaled::Interval;

// The order in which children are handed out: larger bound, then smaller
// character. Characters are unique within a bundle, so the order is total.
bool comes_before(const BundleChild& a, const BundleChild& b) {
  if (a.bound != b.bound) return a.bound > b.bound;
  return a.character < b.character;
}

}  // namespace

Result<std::optional<Bundle>> Bundle::create(std::uint64_t node, const kernel::Root& root,
                                             const Interval& node_mass, std::uint64_t utf16_budget,
                                             std::uint64_t sequence, const ImeQueryToken* token,
                                             SearchCounters& counters) {
  Bundle bundle(node, node_mass, utf16_budget, sequence);
  for (const auto& [character, weight] : root.explicit_masses) {
    IME_TRY(check(token));
    // The counter covers explicit children only; static ones are counted as they are scanned.
    if (bundle.fits(character) && !Interval::is_zero(weight)) saturating_add(counters.children_at_creation);
  }
  // Without a unit left nothing fits, not even a character below U+10000.
  bundle.support_ =
      (utf16_budget >= 1 ? root.bmp_support : 0) + (utf16_budget >= 2 ? root.astral_support : 0);
  if (bundle.support_ == 0) return std::optional<Bundle>();
  IME_TRY(bundle.refresh(root, token, counters));
  return std::optional<Bundle>(std::move(bundle));
}

Status Bundle::refresh(const kernel::Root& root, const ImeQueryToken* token, SearchCounters& counters) {
  IME_TRY(check(token));
  // A new bundle has an empty window and consumed_ 0, so the first call also fills it. Once the
  // last fill was complete, an empty window means the stream has ended.
  if (consumed_ == window_.size() && !observed_complete_) IME_TRY(refill_window(root, token, counters));
  if (!static_head_ && !static_exhausted_) IME_TRY(advance_static(root, token, counters));
  return settle();
}

Result<BundleChild> Bundle::pop(const ImeQueryToken* token, SearchCounters& counters) {
  IME_TRY(check(token));
  if (!fresh_) return fail(kUnresolvedFanoutHead);
  if (support_ == 0) return fail(kBundleSupportUnderflow);
  // A settled bundle with support has a head.
  const BundleChild popped = *head_;
  // Must precede settle, which compares the count with whether a head remains.
  --support_;
  if (head_observed_) {
    // The cursor marks where the next refill resumes, so only pops from the window move it.
    cursor_ = popped;
    ++consumed_;
    saturating_add(counters.observed_pops);
  } else {
    static_head_.reset();
    saturating_add(counters.static_pops);
  }
  // After a static pop this is always the case: static_head_ is empty, and static_exhausted_ is
  // set only by an advance that finds no child.
  if (!settleable()) {
    fresh_ = false;
    return popped;
  }
  IME_TRY(settle());
  return popped;
}

bool Bundle::fits(char32_t character) const { return utf16_budget_ >= (character < 0x10000 ? 1u : 2u); }

BundleChild Bundle::child(char32_t character, const Interval& probability) const {
  const Interval mass = Interval::mul(probability, node_mass_);
  return {character, mass, gain_bound(mass)};
}

// Selects the best 16 remaining explicit children in one pass, by sorted insertion into a window
// that drops its worst entry when it grows past the limit.
Status Bundle::refill_window(const kernel::Root& root, const ImeQueryToken* token, SearchCounters& counters) {
  window_.clear();
  consumed_ = 0;
  std::uint64_t eligible = 0;
  for (const auto& [character, weight] : root.explicit_masses) {
    IME_TRY(check(token));
    if (!fits(character) || Interval::is_zero(weight)) continue;
    IME_TRY_ASSIGN(probability, Interval::div(weight, root.total));
    const BundleChild candidate = child(character, probability);
    // The comparison is strict, so the cursor's own child is skipped along with those handed out
    // before it. This relies on the same root giving the same bounds on each scan.
    if (cursor_ && !comes_before(*cursor_, candidate)) continue;
    ++eligible;
    saturating_add(counters.window_probes);
    const auto at = std::upper_bound(window_.begin(), window_.end(), candidate, comes_before);
    window_.insert(at, candidate);
    if (window_.size() > kWindowSize) window_.pop_back();
  }
  // Nothing was dropped if no more than 16 qualified. With 40 children, successive fills see 40,
  // 24 and 8 eligible, and only the third is complete.
  observed_complete_ = eligible <= kWindowSize;
  return {};
}

Status Bundle::advance_static(const kernel::Root& root, const ImeQueryToken* token,
                              SearchCounters& counters) {
  // A zero static weight gives every static character zero mass: none is a child.
  if (Interval::is_zero(root.unigram_scale) || !root.first_characters) {
    static_exhausted_ = true;
    return {};
  }
  const auto& list = *root.first_characters;
  while (static_position_ < list.size()) {
    IME_TRY(check(token));
    // The position moves on before the entry is tested, so skipped and used entries are not
    // visited again by later calls.
    const kernel::FirstCharacter entry = list[static_position_++];
    saturating_add(counters.static_entries_scanned);
    // The support counts hold only characters of positive frequency.
    if (entry.frequency == 0 || !fits(entry.character) || root.explicit_masses.contains(entry.character))
      continue;
    IME_TRY_ASSIGN(probability, root.implicit_probability(entry.frequency));
    static_head_ = child(entry.character, probability);
    return {};
  }
  static_exhausted_ = true;
  return {};
}

// Each stream must either show its next child or be known to have ended; otherwise an unseen child
// could be better than the visible one.
bool Bundle::settleable() const {
  const bool static_known = static_head_.has_value() || static_exhausted_;
  return static_known && (consumed_ < window_.size() || observed_complete_);
}

Status Bundle::settle() {
  const BundleChild* observed = consumed_ < window_.size() ? &window_[consumed_] : nullptr;
  const BundleChild* fixed = static_head_ ? &*static_head_ : nullptr;
  // If both streams are empty this is false and fixed is null, which leaves head_ empty.
  head_observed_ = observed != nullptr && (fixed == nullptr || comes_before(*observed, *fixed));
  const BundleChild* best = head_observed_ ? observed : fixed;
  head_ = best ? std::optional<BundleChild>(*best) : std::nullopt;
  // A disagreeing bundle stays unresolved, so that no later pop trusts it.
  fresh_ = head_.has_value() == (support_ > 0);
  if (!fresh_) return fail(kBundleSupportDisagrees);
  return {};
}

}  // namespace ime::zh_prediction::search
