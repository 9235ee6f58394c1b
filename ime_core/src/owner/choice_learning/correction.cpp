/*
 * Raises an accepted word to first place by solving for new feature weights until the decoder
 * itself agrees. Each pass analyses the observations with the engine's current weights and turns
 * every comparable competitor that trails by less than 1 into a lasting requirement. All
 * requirements are then solved together from the initial weights, and the rounded result is
 * installed in the engine, where the next pass reads it. Exact rationals decide the margins, while
 * the decoder's binary64 scores are checked against them with an error bound. A pass without new
 * requirements ends the loop, and a failure puts the first state back.
 */
#include "owner/choice_learning/correction.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>
#include <utility>

#include "engine/realtime_product/training_analysis.h"
#include "learning/choice_projection/project.h"
#include "text/json/json_dump.h"

namespace ime::choice_learning {
namespace {

using choice_observation::FeatureCounts;
using choice_observation::ObservedChoice;
using choice_projection::Budget;
using choice_projection::Cut;
using choice_projection::Rat;
using choice_receipt::ChoiceQuery;
using signed_choice::Feature;
using signed_choice::SignedChoiceState;

using Weights = std::map<Feature, Rat>;

// Comparing bit patterns tells 0.0 from -0.0 and lets a NaN equal itself, neither of which == on
// doubles does.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

CorrectionError failed(std::string text) { return CorrectionError::Failed{std::move(text)}; }

FeatureCounts features_of(const ObservedChoice& choice) {
  FeatureCounts counts;
  choice.program.features(counts);
  return counts;
}

// One requirement the correction certified for a competitor.
struct Constraint {
  Rat bound;  // target minus competitor, over the coefficients, must reach this
  ObservedChoice competitor;
  FeatureCounts coefficients;  // target count minus competitor count, no zeros
};

// A competitor of one observation, named by its semantic identity.
using ConstraintKey = std::pair<std::size_t, std::string>;

// An observed choice as certification sees it: its exact score under the
// correction's weights, and how far its binary64 score may be from it.
struct Certified {
  Rat score;
  Rat error;
};

// A feature's initial weight, 0 when it has none.
const Rat& initial_weight(const Weights& initial, const Feature& feature) {
  // Static because the function returns a reference, which must outlive the call.
  static const Rat zero;
  const auto found = initial.find(feature);
  return found != initial.end() ? found->second : zero;
}

// A feature's exact weight: the projected one, else the initial one.
const Rat& lookup(const Weights& weights, const Weights& initial, const Feature& feature) {
  // After a projection the map holds just the features that occur in requirements. The others keep
  // their snapshot weight in the engine, so the initial value is the right one for them.
  const auto found = weights.find(feature);
  return found != weights.end() ? found->second : initial_weight(initial, feature);
}

// Checks that the choice's program gives back its published scores bit for
// bit under the engine's weights, then bounds the gap between its binary64
// total and its exact score under the correction's weights: the rounding of
// the evaluation plus the distance of the stored weights from the exact ones.
Result<Certified> certify(const ObservedChoice& choice, const SignedChoiceState& state,
                          const Weights& weights, const Weights& initial) {
  // The state must be the one the choice was just decoded with; replaying under other weights
  // would give other bits and fail the comparison below.
  IME_TRY_ASSIGN(native, choice.program.native(state));
  if (bits(native.path) != bits(choice.path.raw_score) || bits(native.total) != bits(choice.path.rank_score))
    return fail("observed native score program mismatch");
  IME_TRY_ASSIGN(base, choice.program.base());
  // Both sums are exact and start from the same fixed part: score uses the exact weights,
  // evaluated the doubles the engine stores.
  Rat score = base;
  Rat evaluated = base;
  Rat weight_error;
  for (const auto& [feature, count] : features_of(choice)) {
    const Rat& exact_weight = lookup(weights, initial, feature);
    IME_TRY_ASSIGN(stored, Rat::from_f64(state.get(feature)));
    score = add(score, mul_i64(exact_weight, count));
    evaluated = add(evaluated, mul_i64(stored, count));
    weight_error = add(weight_error, mul_i64(abs(sub(stored, exact_weight)), count));
  }
  IME_TRY_ASSIGN(total, Rat::from_f64(native.total));
  // By the triangle inequality the decoder's total is no further from score than its distance from
  // evaluated plus the weight error. With evaluated 10, total 10 1/8 and a weight error of 1/16,
  // the bound is 3/16.
  return Certified{std::move(score), add(abs(sub(evaluated, total)), weight_error)};
}

// The exact fixed part plus the counted initial weights (0 for a feature
// without one).
Result<Rat> initial_score(const ObservedChoice& choice, const Weights& initial) {
  IME_TRY_ASSIGN(score, choice.program.base());
  for (const auto& [feature, count] : features_of(choice))
    score = add(score, mul_i64(initial_weight(initial, feature), count));
  return score;
}

Result<FeatureCounts> difference(const FeatureCounts& target, const FeatureCounts& competitor) {
  FeatureCounts out = target;
  for (const auto& [feature, count] : competitor) {
    // Indexing creates a zero slot for a feature only the competitor has, which then becomes
    // negative. Target {A: 2, B: 1} against competitor {A: 1, B: 1, C: 1} gives {A: 1, C: -1}.
    std::int64_t& slot = out[feature];
    if (__builtin_sub_overflow(slot, count, &slot)) return fail("feature multiplicity overflow");
  }
  // A feature used equally often by both cancels out; dropping it keeps it from becoming a
  // needless unknown in project().
  std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
  return out;
}

// The state of one correction call; every pass re-derives the weights from
// the snapshot taken before the first.
class Correction {
 public:
  // The observations, writer and budget are borrowed and must outlive this object; the signed
  // state is copied, so later changes to the engine leave the snapshot alone.
  Correction(engine::Engine& engine, std::span<const Observation> observations, const std::string& writer,
             Budget& budget)
      : engine_(engine),
        observations_(observations),
        writer_(writer),
        budget_(budget),
        snapshot_(engine.zh_choice_state()),
        positives_(observations.size()),
        needed_(observations.size(), false) {}

  Result<CorrectionOutcome, CorrectionError> run() {
    while (true) {
      bool added = false;
      // The weights stay fixed during a pass, so one projection answers the violations of all
      // observations together.
      for (std::size_t i = 0; i < observations_.size(); ++i) {
        IME_TRY_ASSIGN(adds, observe(i));
        added = added || adds;
      }
      if (!added) {
        // A last poll lets an exhausted budget fail the call even when this pass found nothing
        // more to do.
        IME_TRY(budget_.poll());
        CorrectionOutcome outcome;
        outcome.analyses = analyses_;
        outcome.projections = projections_;
        outcome.constraints = constraints_.size();
        // When every target is first from the start, this stays false, with one analysis per
        // observation and no projection.
        outcome.corrected = std::find(needed_.begin(), needed_.end(), true) != needed_.end();
        outcome.changed = engine_.zh_choice_state() != snapshot_;
        return outcome;
      }
      IME_TRY(project());
    }
  }

  const SignedChoiceState& snapshot() const { return snapshot_; }

 private:
  // One observation of a pass; true when it added requirements.
  Result<bool, CorrectionError> observe(std::size_t i) {
    const ChoiceQuery& query = observations_[i].query;
    const choice_receipt::NativeChoicePath& target = observations_[i].target;
    IME_TRY(budget_.poll());
    IME_TRY_ASSIGN(analysis, engine_.zh_choice_observe(query, nullptr));
    ++analyses_;
    IME_TRY(budget_.poll());
    // A decode that stops short of the last key has no full-length candidates to compare with the
    // target.
    if (!analysis.observation || analysis.observation->consumed != query.keys.size())
      return failed("ordinary decoder did not consume the original input");
    const realtime_product::ZhAnalysisPage& page = analysis.page;
    const choice_observation::TrainingObservation& training = *analysis.observation;
    // An observation already showing its target is left uncertified, but is looked at again in
    // each pass, since a projection made for another observation may push its target down. Once
    // needed_ is set it stays set, and the observation must pass full certification from then on.
    if (!needed_[i] && published_target(page, training.candidates, query, target.action.w)) return false;
    needed_[i] = true;

    // The target is observed through its own receipt, so it need not be among the candidates of
    // the ordinary analysis.
    IME_TRY_ASSIGN(positive, engine_.zh_choice_observe_fixed(query, target, nullptr));
    if (!positives_[i]) {
      // Initial weights come from the snapshot, not from the engine's current state, which an
      // earlier projection may have changed.
      IME_TRY(ensure_initial(initial_, snapshot_, features_of(positive)));
      positives_[i] = positive;
    } else {
      // Stored requirements were built from the first observation's features; a target with
      // another meaning would make their coefficients and bounds wrong.
      IME_TRY_ASSIGN(same, ObservedChoice::same_semantics(*positives_[i], positive));
      if (!same) return failed("positive path semantics changed");
    }
    const SignedChoiceState& state = engine_.zh_choice_state();
    IME_TRY_ASSIGN(certified_target, certify(positive, state, weights_, initial_));
    const Rat one = Rat::from_int(1);
    // The required margin is 1, so an error this large on the target alone could use it up.
    if (certified_target.error >= one) return failed("positive numeric error cannot certify separation");
    IME_TRY_ASSIGN(target_total, Rat::from_f64(positive.path.rank_score));

    std::vector<const ObservedChoice*> violations;
    for (const ObservedChoice& competitor : training.candidates) {
      // Rivals must be comparable, cover all the keys and have another text; a different path to
      // the same text counts as the target.
      if (!competitor.comparable || competitor.path.action.n != query.keys.size() ||
          competitor.path.action.w == target.action.w)
        continue;
      IME_TRY(budget_.poll());
      // The iterator stays valid through the loop body, because new requirements are added only
      // after all competitors have been checked.
      const auto stored = constraints_.find({i, competitor.semantic});
      if (stored != constraints_.end()) {
        IME_TRY_ASSIGN(same, ObservedChoice::same_semantics(stored->second.competitor, competitor));
        if (!same) return failed("known negative path semantics changed");
      }
      IME_TRY(ensure_initial(initial_, snapshot_, features_of(competitor)));
      IME_TRY_ASSIGN(certified, certify(competitor, state, weights_, initial_));
      // Both scores may be off, in opposite directions, so their errors add up.
      const Rat error = add(certified_target.error, certified.error);
      const Rat margin = sub(certified_target.score, certified.score);
      IME_TRY_ASSIGN(competitor_total, Rat::from_f64(competitor.path.rank_score));
      const Rat native_margin = sub(target_total, competitor_total);
      if (margin < one) {
        // The last projection satisfied this requirement exactly, so a repeat means the model of
        // the scores does not hold; going on would add nothing new and could not end.
        if (stored != constraints_.end()) return failed("previously certified cut violated again");
        // The same path can occur twice in one analysis. One requirement is enough for both,
        // provided that their semantics agree.
        const auto twin =
            std::find_if(violations.begin(), violations.end(),
                         [&](const ObservedChoice* known) { return known->semantic == competitor.semantic; });
        if (twin == violations.end()) {
          violations.push_back(&competitor);
          continue;
        }
        IME_TRY_ASSIGN(same, ObservedChoice::same_semantics(**twin, competitor));
        if (!same) return failed("duplicate path identity has different semantics");
      } else if (error >= one || native_margin < sub(one, error)) {
        // The exact margin is at least 1 here, so the native one may fall below 1 by no more than
        // the error: with an error of 1/4 it must reach 3/4. An error of 1 or more would no longer
        // prove a positive native margin.
        return failed("native score does not satisfy the certified margin bound");
      }
    }
    if (violations.empty()) {
      // Good margins alone are not enough; the page itself must show the target. In the pass that
      // first sets needed_, this same test has just failed above, so success comes only in a later
      // pass, after a projection.
      if (!published_target(page, training.candidates, query, target.action.w))
        return failed("verified score domain did not publish the complete target first");
      return false;
    }

    const FeatureCounts target_features = features_of(positive);
    IME_TRY_ASSIGN(target_initial, initial_score(positive, initial_));
    for (const ObservedChoice* competitor : violations) {
      IME_TRY_ASSIGN(coefficients, difference(target_features, features_of(*competitor)));
      IME_TRY_ASSIGN(competitor_initial, initial_score(*competitor, initial_));
      // The bound is the change still missing from the initial scores. With a target at 2 and a
      // competitor at 5 the difference is -3, so the weights must add 4 to bring it to 1.
      Rat bound = sub(one, sub(target_initial, competitor_initial));
      // The key is always new: a known one has already failed the call, and duplicates within the
      // pass were merged. The competitor is copied because the analysis ends with this call.
      constraints_.emplace(ConstraintKey{i, competitor->semantic},
                           Constraint{std::move(bound), *competitor, std::move(coefficients)});
    }
    return true;
  }

  // Projects the initial weights onto every requirement so far and commits
  // the new weights of their features to a fresh copy of the snapshot.
  Result<void, CorrectionError> project() {
    // The set removes duplicates and fixes an order, so index k means the same feature in fields,
    // in each cut and in the solution.
    std::set<Feature> used;
    for (const auto& [key, constraint] : constraints_)
      for (const auto& [feature, count] : constraint.coefficients) used.insert(feature);
    std::vector<Feature> fields(used.begin(), used.end());
    std::vector<Cut> cuts;
    for (const auto& [key, constraint] : constraints_) {
      // Each sparse requirement becomes a full row with 0 for a feature it lacks: {A: 1, C: -1}
      // over the fields A, B, C gives [1, 0, -1].
      Cut cut{constraint.bound, std::vector<std::int64_t>(fields.size(), 0)};
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (const auto found = constraint.coefficients.find(fields[k]);
            found != constraint.coefficients.end())
          cut.coefficients[k] = found->second;
      }
      cuts.push_back(std::move(cut));
    }
    ++projections_;
    IME_TRY_ASSIGN(projected, choice_projection::project(cuts, fields.size(), budget_));
    // A target and a competitor with equal feature counts end up here: their row is all zeros
    // under a positive bound, which no weights can meet. The fields and cuts go along with the
    // ray, since it means nothing without them.
    if (auto* infeasible = std::get_if<choice_projection::Infeasible>(&projected))
      return CorrectionError::Infeasible{std::move(fields), std::move(cuts), std::move(infeasible->ray)};

    const std::vector<Rat>& x = std::get<choice_projection::Projected>(projected).certificate.x;
    // The solution is relative to the initial weights, so the previous pass's result is discarded,
    // not built upon.
    weights_.clear();
    std::map<Feature, double> stored;
    for (std::size_t k = 0; k < std::min(x.size(), fields.size()); ++k) {
      // The exact value is kept for certification and the rounded one goes to the engine;
      // certify() counts the gap between them as weight error.
      Rat value = add(initial_weight(initial_, fields[k]), x[k]);
      IME_TRY_ASSIGN(rounded, value.rn());
      stored.emplace(fields[k], rounded);
      weights_.emplace(fields[k], std::move(value));
    }
    // Starting from the snapshot each time leaves one commit by the writer on top of the original
    // state, however many projections the call needs.
    SignedChoiceState committed = snapshot_;
    if (auto done = committed.commit_local(writer_, snapshot_.frontier(), stored); !done)
      return failed(done.error().message());
    // Installed at once, because the next pass must decode with these weights to find competitors
    // that now come too close.
    engine_.zh_choice_model_mut().signed_state = std::move(committed);
    return {};
  }

  engine::Engine& engine_;
  std::span<const Observation> observations_;
  const std::string& writer_;
  Budget& budget_;
  const SignedChoiceState snapshot_;
  // Grows as new features appear in targets or competitors; an entry is never overwritten, as
  // bounds already stored depend on it.
  Weights initial_;
  // Empty until the first projection, so the first pass certifies against the initial weights
  // alone.
  Weights weights_;
  std::vector<std::optional<ObservedChoice>> positives_;
  std::vector<bool> needed_;
  // Requirements are only added, never dropped, so a later projection cannot undo an earlier
  // separation.
  std::map<ConstraintKey, Constraint> constraints_;
  std::uint64_t analyses_ = 0;
  std::uint64_t projections_ = 0;
};

std::string feature_text(const Feature& feature) {
  if (feature.kind == Feature::Kind::kWord) return "Word(" + json::dump_str(feature.first) + ")";
  return "Pair(" + json::dump_str(feature.first) + ", " + json::dump_str(feature.second) + ")";
}

template <class List, class Item>
std::string list_text(const List& list, Item item) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i > 0 ? ", " : "") + item(list[i]);
  return out + "]";
}

}  // namespace

bool published_target(const choice_event::PageAnalysis& page, std::span<const ObservedChoice> candidates,
                      const ChoiceQuery& query, std::string_view target) {
  // The first row may have no receipt even when the page has rows; it then cannot prove that the
  // target is shown.
  if (page.paths.empty() || !page.paths.front() || page.candidates.empty()) return false;
  const choice_receipt::NativeChoicePath& path = *page.paths.front();
  if (path.action.w != target || path.action.n != query.keys.size()) return false;
  if (!path.identity_is_valid() || !path.query_matches(query)) return false;
  const zh_lattice::ZhCand& shown = page.candidates.front();
  // The visible row must agree with its receipt in every compared field, the score bit for bit, or
  // the receipt describes something other than what is shown.
  if (shown.w != path.action.w || shown.n != path.action.n || shown.p != path.action.p ||
      shown.t != path.action.t || bits(shown.s) != bits(path.action.s))
    return false;
  // The receipt must also be found among the training candidates with the same score bits, which
  // ties the page to the data the margins are computed from.
  const std::string identity = path.semantic_identity();
  return std::any_of(candidates.begin(), candidates.end(), [&](const ObservedChoice& candidate) {
    return candidate.comparable && candidate.semantic == identity &&
           bits(candidate.path.rank_score) == bits(path.rank_score);
  });
}

Status ensure_initial(std::map<Feature, Rat>& initial, const SignedChoiceState& state,
                      const FeatureCounts& features) {
  for (const auto& [feature, count] : features) {
    // The first value wins, so calling this again with a state that has since changed cannot shift
    // the starting point.
    if (initial.contains(feature)) continue;
    IME_TRY_ASSIGN(weight, Rat::from_f64(state.get(feature)));
    initial.emplace(feature, std::move(weight));
  }
  return {};
}

Result<CorrectionOutcome, CorrectionError> correct_equivalent(engine::Engine& engine,
                                                              std::span<const Observation> observations,
                                                              const std::string& writer, Budget& budget) {
  // An empty span skips this loop, so front() is never reached without an element; the run then
  // polls the budget and reports no change. Otherwise every observation must aim at the same text
  // as the first, checked before the engine is touched.
  for (const Observation& observation : observations) {
    const choice_receipt::NativeChoicePath& target = observation.target;
    if (!target.identity_is_valid() || !target.query_matches(observation.query) ||
        target.action.n != observation.query.keys.size() ||
        target.action.w != observations.front().target.action.w)
      return failed("correction requires an intact complete target for each equivalent query");
  }
  Correction correction(engine, observations, writer, budget);
  auto outcome = correction.run();
  // Covers every failure inside run(), including one that follows several projections. The engine
  // is written to only if its state really differs from the snapshot.
  if (!outcome && engine.zh_choice_state() != correction.snapshot())
    engine.zh_choice_model_mut().signed_state = correction.snapshot();
  return outcome;
}

std::string CorrectionError::debug_text() const {
  if (const Failed* failure = failed()) return "Failed(" + json::dump_str(failure->text) + ")";
  // The variant has just two alternatives, so a null failed() means that the proof is present.
  const Infeasible& proof = *infeasible();
  const std::string fields = list_text(proof.fields, feature_text);
  const std::string cuts = list_text(proof.cuts, [](const Cut& cut) {
    return "Cut { bound: " + cut.bound.to_string() + ", coefficients: " +
           list_text(cut.coefficients, [](std::int64_t c) { return std::to_string(c); }) + " }";
  });
  const std::string ray = list_text(proof.ray, [](const auto& entry) {
    return "(" + std::to_string(entry.first) + ", " + entry.second.to_string() + ")";
  });
  return "Infeasible { fields: " + fields + ", cuts: " + cuts + ", ray: " + ray + " }";
}

}  // namespace ime::choice_learning
