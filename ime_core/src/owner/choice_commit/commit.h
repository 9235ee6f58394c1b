#pragma once

// The accepted-choice commit: one accepted Chinese composition turned into
// one new version of the user model.

#include <cstdint>
#include <string>
#include <variant>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "learning/choice_event/choice_evidence.h"
#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_projection/budget.h"
#include "owner/choice_commit/commit_outcome.h"
#include "owner/model_publication/engine_model_writer.h"

namespace ime::choice_commit {

// What the owner knows when its writer cycle takes up an accepted choice.
struct OwnerSide {
  choice_event::EngineStamp stamp;  // the owner's current stamp
  std::string writer;               // the owner's writer identity
  std::uint64_t ticket_sequence = 0;
};

// This very commit is in the model already, at the writer's revision.
struct AlreadyCommitted {
  std::uint64_t revision = 0;
};

// Nothing to learn, or learning is not allowed.
struct NotLearned {};

using PrepareOutcome = std::variant<PreparedAcceptedChoice, AlreadyCommitted, NotLearned>;

// Checks that the accepted evidence belongs to this owner, writer and model
// revision, then changes the writer's candidate engine: registers the chosen
// reading, learns the committed words with `decay`, lets the certified
// correction prefer the chosen candidate within `budget`, stamps the choice
// model with the commit and prepares the publication. Every check comes
// before the candidate is touched; on any outcome but a prepared one the
// writer, with whatever it learned, is dropped.
Result<PrepareOutcome, CommitError> prepare(model_publication::EngineModelWriter writer,
                                            const choice_event::AcceptedChoice& accepted,
                                            const OwnerSide& owner, choice_projection::Budget& budget,
                                            double decay);

// The correction of an accepted native target on the candidate engine: its
// receipt rebuilt under the typed query (and under the plain reading of a
// registered word), then certified correction. `registered` tells that the
// commit registered the target's reading.
Result<ChoiceEffect, CommitError> correct_event(engine::Engine& candidate,
                                                const choice_event::ChoiceEvidence& evidence,
                                                const std::string& writer, bool registered,
                                                choice_projection::Budget& budget);

}  // namespace ime::choice_commit
