#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/engine/engine.h"
#include "learning/zh_choice/reading_registration.h"
#include "owner/choice_learning/correction.h"
#include "owner/model_publication/engine_publication.h"

namespace ime::choice_commit {

// What an accepted choice did to the learned choice weights.
enum class ChoiceEffect : std::uint8_t {
  kPublishedDefault = 0,  // the engine's first proposal was taken: nothing to correct
  kAlreadyPreferred = 1,  // the correction found the choice preferred already
  kCorrected = 2,         // the correction changed the signed weights
  kStatisticsOnly = 3,    // no native target, or no correction possible: statistics only
};

// "PublishedDefault", "AlreadyPreferred", "Corrected" or "StatisticsOnly".
std::string_view debug_name(ChoiceEffect effect);

// What one accepted choice taught the model.
struct CommitSummary {
  std::uint64_t sequence = 0;        // the owner's sequence of the accepted command
  std::uint64_t model_revision = 0;  // of the choice model after the commit
  ChoiceEffect effect = ChoiceEffect::kStatisticsOnly;
  std::optional<zh_choice::RegistrationOutcome> reading;  // none when no reading was registered
  std::uint64_t statistics_tokens = 0;                    // committed words given to statistical learning

  // CommitSummary { sequence: 1, model_revision: 2, effect: Corrected,
  // reading: Added, statistics_tokens: 1 }
  std::string debug_text() const;
};

// Why an accepted choice could not be committed. Every kind but the last
// three is found before the candidate engine is touched.
struct CommitError {
  enum class Kind : std::uint8_t {
    kWrongAuthority,    // the evidence, writer or engine belongs to another owner stamp
    kWrongSequence,     // the evidence is not the command's
    kStaleSequence,     // the model holds a later commit of the same owner
    kFutureModel,       // the revisions of evidence, stamp and engines do not fit together
    kRevisionOverflow,  // the next model revision would not fit 64 bits
    kInvalidDecay,      // the decay is not a finite number in [0, 1]
    kInvalidEvidence,   // the reading or the native path could not be rebuilt: `text`
    kCorrection,        // the certified correction failed: `correction`
    kStorage,           // preparing the model's publication failed: `storage`
  };

  Kind kind = Kind::kWrongAuthority;
  std::string text;
  std::optional<choice_learning::CorrectionError> correction;
  std::optional<model_publication::IoError> storage;

  static CommitError of(Kind kind) { return {kind, {}, std::nullopt, std::nullopt}; }
  static CommitError invalid_evidence(std::string text) {
    return {Kind::kInvalidEvidence, std::move(text), std::nullopt, std::nullopt};
  }
  // The kind name; InvalidEvidence("text"), Correction(Failed("text")) and
  // Storage(Kind: message) with their payloads.
  std::string debug_text() const;
};

class CommittedAcceptedChoice;
class RejectedAcceptedChoice;

// A commit staged with its model and waiting to replace the live engine.
class PreparedAcceptedChoice {
 public:
  PreparedAcceptedChoice(model_publication::PreparedEnginePublication publication, CommitSummary summary)
      : publication_(std::move(publication)), summary_(summary) {}

  const CommitSummary& summary() const { return summary_; }
  bool changes_query_view() const { return publication_.changes_query_view(); }
  // Commits the model and swaps the candidate in, unless the live engine
  // moved on or the commit fails; the summary goes with either result.
  std::variant<CommittedAcceptedChoice, RejectedAcceptedChoice> publish(engine::Engine& live) &&;
  model_publication::AbortOutcome abort() &&;

 private:
  model_publication::PreparedEnginePublication publication_;
  CommitSummary summary_;
};

class CommittedAcceptedChoice {
 public:
  CommittedAcceptedChoice(model_publication::CommittedEnginePublication publication, CommitSummary summary)
      : publication_(std::move(publication)), summary_(summary) {}

  const CommitSummary& summary() const { return summary_; }
  model_publication::PublicationOutcome finish_durability() && {
    return std::move(publication_).finish_durability();
  }

 private:
  model_publication::CommittedEnginePublication publication_;
  CommitSummary summary_;
};

class RejectedAcceptedChoice {
 public:
  RejectedAcceptedChoice(model_publication::RejectedEnginePublication publication, CommitSummary summary)
      : publication_(std::move(publication)), summary_(summary) {}

  const CommitSummary& summary() const { return summary_; }
  const model_publication::PublicationError& error() const { return publication_.error; }
  model_publication::RejectedEnginePublication::Aborted abort() && { return std::move(publication_).abort(); }
  // RejectedAcceptedChoice { publication: RejectedEnginePublication { error:
  // StaleView }, summary: CommitSummary { ... } }
  std::string debug_text() const;

 private:
  model_publication::RejectedEnginePublication publication_;
  CommitSummary summary_;
};

}  // namespace ime::choice_commit
