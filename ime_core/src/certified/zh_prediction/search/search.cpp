#include "certified/zh_prediction/search/search.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/nanoseconds.h"
#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/exact/character_source.h"
#include "certified/zh_prediction/exact/evaluator.h"
#include "certified/zh_prediction/kernel/new_tokens.h"
#include "certified/zh_prediction/kernel/summarize.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/search/bundle.h"
#include "certified/zh_prediction/search/exact_step.h"
#include "certified/zh_prediction/search/fanout_root.h"
#include "certified/zh_prediction/search/fanout_tree.h"
#include "certified/zh_prediction/search/gain_bound.h"
#include "certified/zh_prediction/search/marginal_gain.h"
#include "certified/zh_prediction/search/pending.h"
#include "certified/zh_prediction/search/proved_order.h"

namespace ime::zh_prediction::search {
namespace {

using scaled::Bound;
using scaled::Interval;

// A generated surface with its gain against the accepted ones.
struct Generated {
  Candidate candidate;
  bool accepted = false;
  Interval gain;
};

// Whether `x` ranks at least as high as `best` by the upper ends of gain,
// utility and probability, then the smaller surface. An exact tie prefers
// `x`, the later one.
bool replaces_best(const Listed& x, const Listed& best) {
  if (x.gain.hi != best.gain.hi) return x.gain.hi > best.gain.hi;
  const Candidate& a = *x.candidate;
  const Candidate& b = *best.candidate;
  if (a.utility.hi != b.utility.hi) return a.utility.hi > b.utility.hi;
  if (a.probability.hi != b.probability.hi) return a.probability.hi > b.probability.hi;
  return a.surface <= b.surface;
}

// Reserves room for one more element, growing geometrically.
template <class T>
void make_room(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(list.size() * 2 + 1);
}

// One search: its tree, frontier, bundles and candidates, for one call.
class SearchRun {
 public:
  SearchRun(SearchSource& source, const kernel::Host& host, std::uint64_t desired, const SearchLimits& limits,
            const ImeQueryToken* token, SearchReport& report)
      : source_(source),
        characters_(source),
        host_(host),
        segment_(host.segment().run),
        desired_(desired),
        limits_(limits),
        token_(token),
        report_(report),
        counters_(report.statistics.search),
        arithmetic_(report.statistics.exact, token) {}

  // Runs to the end; on success `has_more` is settled.
  Status run() {
    if (!limits_.valid()) return fail(kInvalidResourceLimits);
    heap_.push({Pending::Kind::kRoot, 0, gain_bound(Interval::one()), 0, 0});
    for (;;) {
      IME_TRY(check(token_));
      note_memory();
      if (report_.candidates.size() >= desired_) {
        if (generated_.size() > report_.candidates.size()) return finish(true);
        if (heap_.empty()) return finish(false);
      }
      if (!heap_.empty() && heap_.top().kind == Pending::Kind::kBundle) {
        IME_TRY_ASSIGN(bundle, live_bundle(heap_.top().index));
        if (!bundle->fresh()) {
          IME_TRY(refresh_top(*bundle));
          continue;
        }
      }
      IME_TRY(update_gains());
      if (report_.candidates.size() < desired_) {
        const std::vector<Listed> listed = list();
        if (!listed.empty()) {
          IME_TRY_ASSIGN(accepted, choose(listed));
          if (accepted) continue;
        }
      }
      IME_TRY_ASSIGN(exhausted, expand());
      if (exhausted) return finish(false);
    }
  }

 private:
  Status finish(bool has_more) {
    report_.has_more = has_more;
    return {};
  }

  void note_memory() {
    counters_.node_bytes = tree_.bytes();
    counters_.heap_bytes = heap_.bytes();
    // Windows counted full: a bundle holds at most that many children.
    counters_.bundle_bytes = bundles_.capacity() * sizeof(std::optional<Bundle>) +
                             alive_bundles_ * Bundle::kWindowSize * sizeof(BundleChild);
    counters_.peak_node_bytes = std::max(counters_.peak_node_bytes, counters_.node_bytes);
    counters_.peak_heap_bytes = std::max(counters_.peak_heap_bytes, counters_.heap_bytes);
    counters_.peak_bundle_bytes = std::max(counters_.peak_bundle_bytes, counters_.bundle_bytes);
  }

  Result<Bundle*> live_bundle(std::uint64_t slot) {
    if (slot >= bundles_.size() || !bundles_[slot]) return fail(kRetiredEntry);
    return &*bundles_[slot];
  }

  Result<const kernel::Root*> root_of(std::uint64_t node) {
    return roots_.fanout_root(source_, host_, tree_, node, report_.statistics.kernel, counters_, token_);
  }

  // Settles the stale bundle on top and puts it back under its true head.
  Status refresh_top(Bundle& bundle) {
    const Pending entry = heap_.pop();
    saturating_add(counters_.refresh_pops);
    IME_TRY_ASSIGN(root, root_of(bundle.node()));
    IME_TRY(bundle.refresh(*root, token_, counters_));
    if (!bundle.head()) return fail(kRefreshedBundleHasNoHead);
    heap_.push({Pending::Kind::kBundle, entry.index, bundle.head()->bound, bundle.sequence(),
                bundle.head()->character});
    return {};
  }

  // Gains change only when the accepted set does; otherwise only candidates
  // generated since the last pass need one.
  Status update_gains() {
    if (gains_accepted_ != report_.candidates.size()) {
      gains_accepted_ = report_.candidates.size();
      gains_done_ = 0;
    }
    for (; gains_done_ < generated_.size(); ++gains_done_) {
      IME_TRY(check(token_));
      Generated& g = generated_[gains_done_];
      if (g.accepted) continue;
      saturating_add(counters_.gain_evaluations);
      g.gain =
          report_.candidates.empty() ? g.candidate.utility : marginal_gain(g.candidate, report_.candidates);
    }
    return {};
  }

  std::vector<Listed> list() const {
    std::vector<Listed> listed;
    for (const Generated& g : generated_) {
      if (!g.accepted) listed.push_back({&g.candidate, g.gain});
    }
    return listed;
  }

  std::optional<Bound> frontier() const {
    if (heap_.empty()) return std::nullopt;
    return heap_.top().bound;
  }

  // Accepts the best listed candidate when it can be proved best; false
  // sends the search on to expansion.
  Result<bool> choose(const std::vector<Listed>& listed) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < listed.size(); ++i) {
      if (replaces_best(listed[i], listed[best])) best = i;
    }
    const Interval& gain = listed[best].gain;
    const std::optional<Bound> t = frontier();
    // Without a frontier nothing is left to find, so even a gain of zero is
    // taken; waiting for an expansion could only end the search in error.
    if (t && (gain.hi.is_zero() || *t >= gain.hi)) return false;
    if (gain.lo.is_zero() || (t && *t >= gain.lo)) return exact(listed, t);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (i == best) continue;
      const ProvedOrder order =
          proved_order(*listed[best].candidate, gain, *listed[i].candidate, listed[i].gain, counters_);
      if (order != ProvedOrder::kGreater && order != ProvedOrder::kEqual) return exact(listed, t);
    }
    IME_TRY(accept(listed[best], t, std::nullopt));
    return true;
  }

  Result<bool> exact(const std::vector<Listed>& listed, const std::optional<Bound>& t) {
    IME_TRY_ASSIGN(choice, search::run(listed, evaluator_, characters_, host_, accepted_surfaces_, t,
                                       arithmetic_, counters_));
    if (!choice) return false;
    IME_TRY(accept(listed[choice->listed], t, std::move(choice->proof)));
    return true;
  }

  Status accept(const Listed& chosen, const std::optional<Bound>& t, std::optional<exact::Proof> proof) {
    const Candidate& candidate = *chosen.candidate;
    IME_TRY_ASSIGN(tokens,
                   kernel::new_tokens(source_, host_, candidate.surface, report_.statistics.kernel, token_));
    Candidate accepted = candidate;
    accepted.tokens = std::move(tokens);
    Certificate certificate{t, std::move(proof), candidate.surface, chosen.gain};
    // Room first: running out of memory must not leave a candidate in the
    // report without its certificate.
    make_room(report_.candidates);
    make_room(report_.certificates);
    accepted_surfaces_.push_back(candidate.surface);
    const auto at = std::find_if(generated_.begin(), generated_.end(),
                                 [&](const Generated& g) { return &g.candidate == &candidate; });
    at->accepted = true;
    report_.candidates.push_back(std::move(accepted));
    report_.certificates.push_back(std::move(certificate));
    return {};
  }

  // Pops the best entry and grows the tree under it. True when the tree is
  // exhausted with nothing left to choose.
  Result<bool> expand() {
    if (heap_.empty()) {
      if (generated_.size() == report_.candidates.size()) return true;
      return fail(kExhaustedTree);
    }
    if (limits_.max_popped && counters_.heap_pops >= *limits_.max_popped) return fail(kBudgetExceededPopped);
    if (heap_.top().kind == Pending::Kind::kBundle && limits_.max_generated &&
        counters_.nodes_generated >= *limits_.max_generated)
      return fail(kBudgetExceededGenerated);
    const Pending entry = heap_.pop();
    saturating_add(counters_.heap_pops);
    if (entry.kind == Pending::Kind::kBundle) {
      IME_TRY(generate_child(entry));
    } else {
      IME_TRY(open_bundle(entry));
    }
    return false;
  }

  // Enumerates the children of a root or node entry through a new bundle.
  Status open_bundle(const Pending& entry) {
    const std::uint64_t node = entry.kind == Pending::Kind::kRoot ? 0 : entry.index;
    if (node >= tree_.size()) return fail(kRetiredEntry);
    saturating_add(counters_.expansions);
    IME_TRY_ASSIGN(root, root_of(node));
    const FanoutNode& n = tree_.node(node);
    const std::uint64_t slot = bundles_.size();
    IME_TRY_ASSIGN(created, Bundle::create(node, *root, n.mass, kMaxSurfaceUnits - n.utf16_units, slot + 1,
                                           token_, counters_));
    if (!created) return {};
    if (!created->head()) return fail(kNewBundleHasNoHead);
    const BundleChild head = *created->head();
    // The summary bounded every child of the node when it was pushed.
    if (entry.kind == Pending::Kind::kNode && !head.bound.is_zero() &&
        (entry.bound.is_zero() || head.bound > entry.bound))
      return fail(kRootExceededBound);
    bundles_.push_back(std::move(*created));
    saturating_add(counters_.bundles_created);
    ++alive_bundles_;
    counters_.max_alive_bundles = std::max(counters_.max_alive_bundles, alive_bundles_);
    heap_.push({Pending::Kind::kBundle, slot, head.bound, slot + 1, head.character});
    return {};
  }

  // Takes the next child of a bundle into the tree, as a candidate when a
  // word may end there and as a node to expand when text may go on.
  Status generate_child(const Pending& entry) {
    IME_TRY_ASSIGN(bundle, live_bundle(entry.index));
    IME_TRY_ASSIGN(child, bundle->pop(token_, counters_));
    const std::uint64_t parent = bundle->node();
    if (bundle->support() > 0) {
      heap_.push({Pending::Kind::kBundle, entry.index, bundle->head()->bound, bundle->sequence(),
                  bundle->head()->character});
    } else {
      IME_TRY_ASSIGN(root, root_of(parent));
      // With no support left the streams must be empty too.
      IME_TRY(bundle->refresh(*root, token_, counters_));
      bundles_[entry.index].reset();
      --alive_bundles_;
      saturating_add(counters_.bundles_retired);
    }

    const std::uint64_t node = tree_.add_child(parent, child.character, child.mass);
    saturating_add(counters_.nodes_generated);
    const FanoutNode& n = tree_.node(node);
    std::string surface = tree_.surface(node);
    IME_TRY_ASSIGN(advanced, host_.advance(surface));
    IME_TRY_ASSIGN(summary, kernel::summarize(source_, advanced, report_.statistics.kernel, token_));
    saturating_add(counters_.summaries);
    if (summary.at_boundary) {
      IME_TRY_ASSIGN(legal, source_.legal_surface_controlled(surface, segment_, token_));
      if (legal) {
        if (!surfaces_.insert(surface).second) return fail(kDuplicateSurface);
        const Interval utility = Interval::scale_u64(n.mass, n.characters);
        generated_.push_back({{std::move(surface), {}, n.mass, utility}, false, Interval::zero()});
        saturating_add(counters_.candidates_generated);
      }
    }
    if (n.utf16_units < kMaxSurfaceUnits && !summary.next_character_bound.is_zero()) {
      const Interval continuing = Interval::mul(n.mass, {Bound::zero(), summary.next_character_bound});
      heap_.push({Pending::Kind::kNode, node, gain_bound(continuing), node, n.character});
    }
    return {};
  }

  SearchSource& source_;
  exact::KernelCharacters characters_;
  const kernel::Host& host_;
  const std::string segment_;  // the filter text of every legality test
  const std::uint64_t desired_;
  const SearchLimits limits_;
  const ImeQueryToken* token_;
  SearchReport& report_;
  SearchCounters& counters_;
  numeric::Arithmetic arithmetic_;

  FanoutTree tree_;
  PendingHeap heap_;
  std::vector<std::optional<Bundle>> bundles_;  // by slot; retired ones empty
  std::uint64_t alive_bundles_ = 0;
  RootCache roots_;
  std::vector<Generated> generated_;
  std::set<std::string> surfaces_;
  std::vector<std::string> accepted_surfaces_;
  std::size_t gains_accepted_ = 0;  // accepted candidates the gains were computed against
  std::size_t gains_done_ = 0;      // generated candidates whose gain is current
  exact::Evaluator evaluator_;
};

}  // namespace

SearchReport search(SearchSource& source, const kernel::Host& host, std::uint64_t desired,
                    const SearchLimits& limits, const ImeQueryToken* token) {
  const auto start = std::chrono::steady_clock::now();
  source.reset_query();
  SearchReport report;
  report.statistics.exact.max_bits_limit = limits.max_bits_limit;
  Status status;
  try {
    status = SearchRun(source, host, desired, limits, token, report).run();
  } catch (const std::bad_alloc&) {
    status = fail(kResourceAllocationFailed);
  }
  if (status) {
    report.outcome = Outcome::kComplete;
  } else {
    report.outcome = outcome_of_failure(status.error().message);
    report.failure = status.error().message;
    report.has_more = false;
  }
  report.statistics.exact.elapsed_nanoseconds = elapsed_nanoseconds(start);
  return report;
}

}  // namespace ime::zh_prediction::search
