#pragma once

// Certified correction of the learned choice weights: the smallest exact
// change that makes an accepted candidate beat every comparable competitor
// by a margin of 1, with a proof that the decoder's binary64 scores order
// them the same way.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_observation/observed_choice.h"
#include "learning/choice_projection/budget.h"
#include "learning/choice_projection/cut.h"
#include "learning/choice_projection/rat.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/choice_receipt/native_choice_path.h"
#include "user/signed_choice/feature.h"

namespace ime::choice_learning {

// One query under which the accepted choice was typed, with the receipt of
// the chosen candidate rebuilt for it.
struct Observation {
  choice_receipt::ChoiceQuery query;
  choice_receipt::NativeChoicePath target;
};

// Why a correction failed. An infeasible one carries its proof: the features
// (the unknowns), the requirements that have no common solution and the
// Farkas ray that shows it.
struct CorrectionError {
  struct Failed {
    std::string text;
  };
  struct Infeasible {
    std::vector<signed_choice::Feature> fields;
    std::vector<choice_projection::Cut> cuts;
    choice_projection::FarkasRay ray;
  };
  std::variant<Failed, Infeasible> value;

  CorrectionError() = default;
  CorrectionError(Failed failed) : value(std::move(failed)) {}
  CorrectionError(Infeasible infeasible) : value(std::move(infeasible)) {}
  // A failure of a called service, its text unchanged.
  CorrectionError(const Error& error) : value(Failed{error.message}) {}

  const Failed* failed() const { return std::get_if<Failed>(&value); }
  const Infeasible* infeasible() const { return std::get_if<Infeasible>(&value); }
  // Failed("text"), or Infeasible { fields: [...], cuts: [...], ray: [...] }.
  std::string debug_text() const;
};

struct CorrectionOutcome {
  std::uint64_t analyses = 0;
  std::uint64_t projections = 0;
  std::uint64_t constraints = 0;
  bool corrected = false;  // some observation did not show the target first
  bool changed = false;    // the engine's signed state differs from before
};

// Whether the page shows the target first: its first row is the bound,
// intact receipt of the target over all the keys, shown as is, and the
// training candidates hold it, comparable, with the same total score.
bool published_target(const choice_event::PageAnalysis& page,
                      std::span<const choice_observation::ObservedChoice> candidates,
                      const choice_receipt::ChoiceQuery& query, std::string_view target);

// Enters each feature not yet in `initial` with the exact value of its weight
// in `state`; fails on a weight that is not finite, keeping the features
// entered before.
Status ensure_initial(std::map<signed_choice::Feature, choice_projection::Rat>& initial,
                      const signed_choice::SignedChoiceState& state,
                      const choice_observation::FeatureCounts& features);

// Corrects the engine's signed choice weights, as `writer`, so that every
// observation's query shows its target first: analysis, certification and
// exact projection repeat until a pass adds no requirement, within the
// budget. On any error the engine's signed state is restored exactly.
Result<CorrectionOutcome, CorrectionError> correct_equivalent(engine::Engine& engine,
                                                              std::span<const Observation> observations,
                                                              const std::string& writer,
                                                              choice_projection::Budget& budget);

}  // namespace ime::choice_learning
