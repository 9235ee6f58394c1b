// What choice learning asks the decoder to observe: every candidate of an
// accepted query with its score program, and the one path that a commit
// proved, replayed as an ordinary row with the program that must give its
// scores back bit for bit.

#include <bit>
#include <cstdint>
#include <utility>

#include "engine/engine/engine.h"
#include "engine/realtime_product/choice_replay.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/training_analysis.h"

namespace ime::engine {

Result<realtime_product::TrainingAnalysis> Engine::zh_choice_observe(
    const choice_receipt::ChoiceQuery& request, const ImeQueryToken* token) const {
  if (!request.ordinary()) return fail("training requires ordinary final-candidate query");
  choice_observation::TrainingObservation slot;
  IME_TRY_ASSIGN(page, zh_analyze_realtime_observed(request, token, &slot, false));
  // The analysis fills the slot, gate included, only when a decoder gated
  // its page; otherwise there is nothing to observe.
  std::optional<choice_observation::TrainingObservation> observation;
  if (slot.gate) observation = std::move(slot);
  return realtime_product::TrainingAnalysis{std::move(page), std::move(observation)};
}

Result<choice_observation::ObservedChoice> Engine::zh_choice_observe_fixed(
    const choice_receipt::ChoiceQuery& request, const choice_receipt::NativeChoicePath& path,
    const ImeQueryToken* token) const {
  if (!request.ordinary()) return fail("fixed choice scoring requires the ordinary query");
  IME_TRY_ASSIGN(ordinary, path.ordinary_scoring_path());
  IME_TRY_ASSIGN(replayed, zh_choice_replay_path(request, ordinary, token));
  IME_TRY_ASSIGN(decoder, choice_replay_decoder(request, token));
  // The score program reads only contexts the decoder has prepared; the
  // replay decoder decoded nothing, so the path's own transitions prepare
  // them.
  IME_TRY(realtime_product::replayed_path_score(decoder, replayed.arcs, replayed.origin, token));
  IME_TRY_ASSIGN(program, decoder.choice_score_program(request, replayed, token));
  IME_TRY_ASSIGN(native, program.native(*this));
  if (std::bit_cast<std::uint64_t>(native.path) != std::bit_cast<std::uint64_t>(replayed.raw_score) ||
      std::bit_cast<std::uint64_t>(native.total) != std::bit_cast<std::uint64_t>(replayed.rank_score))
    return fail("fixed positive native score decomposition mismatch");
  return choice_observation::ObservedChoice::create(std::move(replayed), false, std::move(program));
}

}  // namespace ime::engine
