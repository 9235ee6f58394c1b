// The training observation of one analysis: every explanation the decoder
// retained, with the program that learning evaluates under changed weights,
// and the swap gate's choice of which of them compete with the user's.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "certified/proof_search/check.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

using choice_observation::TrainingObservation;
using choice_receipt::NativeChoicePath;

namespace {

constexpr std::uint8_t kEditedFlags = zh_realtime::kSwappedFlag | zh_realtime::kCorrectedFlag;

// Whether the gate's admission takes an explanation: an edited one only
// when edits are not excluded, a swapped one only when swaps are admitted.
bool admitted_by(const choice_observation::GateRecord& gate, const Explanation& explanation) {
  if ((explanation.flags & kEditedFlags) != 0 && gate.exclude_edited) return false;
  return gate.admission == zh_realtime::kAdmitAny ||
         (explanation.flags & zh_realtime::kSwappedFlag) == gate.admission;
}

}  // namespace

Result<TrainingObservation> Decoder::training_observation(const ZhAnalysisRequest& request,
                                                          const ProductSelection& selection,
                                                          const ImeQueryToken* token) const {
  choice_observation::GateRecord gate;
  gate.exclude_edited = selection.exclude_edited;
  gate.admission = selection.admission;
  const auto pool_size = sentences_.size() + wholes_.size();
  const auto pooled = [&](std::size_t i) -> const Explanation& {
    return i < sentences_.size() ? sentences_[i] : wholes_[i - sentences_.size()];
  };
  if (selection.alternate) {
    IME_TRY_ASSIGN(path, choice_path(*selection.alternate, false));
    IME_TRY(path.bind_query(request));
    gate.alternate_identity = path.semantic_identity();
    for (std::size_t i = 0; i < pool_size && !gate.alternate_index; ++i)
      if (pooled(i).origin == selection.alternate->origin) gate.alternate_index = i;
    if (!gate.alternate_index) return fail("gate suggestion missing from retained pool");
  }

  TrainingObservation observation;
  observation.consumed = raw_end();
  for (std::size_t i = 0; i < pool_size; ++i) {
    IME_TRY(proof_search::check(token));
    const Explanation& explanation = pooled(i);
    IME_TRY_ASSIGN(path, choice_path(explanation, false));
    IME_TRY(path.bind_query(request));
    IME_TRY_ASSIGN(program, choice_score_program(request, path, token));
    IME_TRY_ASSIGN(native, program.native(*engine_));
    if (std::bit_cast<std::uint64_t>(native.path) != std::bit_cast<std::uint64_t>(path.raw_score) ||
        std::bit_cast<std::uint64_t>(native.total) != std::bit_cast<std::uint64_t>(path.rank_score))
      return fail("retained path native score decomposition mismatch");
    // The gate's own alternate competes even where its admission would
    // leave it out.
    const bool admitted = admitted_by(gate, explanation) ||
                          (selection.alternate && explanation.origin == selection.alternate->origin);
    IME_TRY_ASSIGN(observed,
                   choice_observation::ObservedChoice::create(std::move(path), admitted, std::move(program)));
    observation.candidates.push_back(std::move(observed));
  }
  observation.gate = std::move(gate);
  return observation;
}

}  // namespace ime::realtime_product
