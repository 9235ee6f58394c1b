// The two observations choice learning asks for: the retained explanations
// of an accepted input's ordinary query, and the accepted receipt itself,
// replayed and scored as a fixed positive.

#include <bit>
#include <cstdint>
#include <utility>

#include "certified/proof_search/check.h"
#include "engine/realtime_product/choice_replay.h"

namespace ime::realtime_product {

using choice_observation::ObservedChoice;
using choice_observation::TrainingObservation;
using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;

Result<std::pair<ZhAnalysisPage, TrainingObservation>> zh_choice_observe(const engine::Engine& engine,
                                                                         const ChoiceQuery& request,
                                                                         const ImeQueryToken* token) {
  if (request.characters_only != 0) return fail("training requires ordinary final-candidate query");
  TrainingObservation observation;
  IME_TRY_ASSIGN(page, engine.zh_analyze_realtime_observed(request, token, &observation, false));
  return std::pair(std::move(page), std::move(observation));
}

Result<ObservedChoice> zh_choice_observe_fixed(const engine::Engine& engine, const ChoiceQuery& request,
                                               const NativeChoicePath& path, const ImeQueryToken* token) {
  if (request.characters_only != 0) return fail("fixed choice scoring requires the ordinary query");
  IME_TRY_ASSIGN(ordinary, path.ordinary_scoring_path());
  IME_TRY_ASSIGN(replayed, zh_choice_replay_path(engine, request, ordinary, token));
  IME_TRY_ASSIGN(decoder, choice_replay_decoder(engine, request, token));
  // The score program reads only views the decoder prepared: run the
  // replayed arcs' transitions once, as the replay did, to prepare them.
  auto& lm = decoder.domain().lm;
  zh_joint_lm::JointContext context = lm.initial_context();
  for (std::size_t k = 0; k < replayed.arcs.size(); ++k) {
    IME_TRY(proof_search::check(token));
    IME_TRY(lm.transition(context, replayed.arcs[k].word, k == 0, token));
    if (replayed.origin == ChoiceOrigin::kWhole) break;
    context = {context.previous, replayed.arcs[k].word};
  }
  IME_TRY_ASSIGN(program, decoder.choice_score_program(request, replayed, token));
  IME_TRY_ASSIGN(native, program.native(engine));
  if (std::bit_cast<std::uint64_t>(native.path) != std::bit_cast<std::uint64_t>(replayed.raw_score) ||
      std::bit_cast<std::uint64_t>(native.total) != std::bit_cast<std::uint64_t>(replayed.rank_score))
    return fail("fixed positive native score decomposition mismatch");
  return ObservedChoice::create(std::move(replayed), false, std::move(program));
}

}  // namespace ime::realtime_product
