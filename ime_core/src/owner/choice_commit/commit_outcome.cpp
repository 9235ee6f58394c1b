/*
 * Renders commit results as debug text and carries a prepared commit to its end. A
 * PreparedAcceptedChoice is used up by publish or abort, since each moves the held publication
 * out. publish turns the publication's own two-way result into a committed or a rejected choice
 * and copies the same summary into either, so what was learned can be reported even when the live
 * engine was not replaced.
 */
#include "owner/choice_commit/commit_outcome.h"

#include <utility>

#include "text/json/json_dump.h"

namespace ime::choice_commit {
namespace {

// An empty optional and a value outside the enumerators both read as "None".
std::string_view reading_name(const std::optional<zh_choice::RegistrationOutcome>& reading) {
  if (!reading) return "None";
  switch (*reading) {
    case zh_choice::RegistrationOutcome::kStatic:
      return "Static";
    case zh_choice::RegistrationOutcome::kExisting:
      return "Existing";
    case zh_choice::RegistrationOutcome::kAdded:
      return "Added";
  }
  return "None";
}

}  // namespace

std::string_view debug_name(ChoiceEffect effect) {
  switch (effect) {
    case ChoiceEffect::kPublishedDefault:
      return "PublishedDefault";
    case ChoiceEffect::kAlreadyPreferred:
      return "AlreadyPreferred";
    case ChoiceEffect::kCorrected:
      return "Corrected";
    case ChoiceEffect::kStatisticsOnly:
      return "StatisticsOnly";
  }
  // Reached only with a value outside the enumerators, since each case returns.
  return "StatisticsOnly";
}

std::string CommitSummary::debug_text() const {
  return "CommitSummary { sequence: " + std::to_string(sequence) +
         ", model_revision: " + std::to_string(model_revision) +
         ", effect: " + std::string(debug_name(effect)) + ", reading: " + std::string(reading_name(reading)) +
         ", statistics_tokens: " + std::to_string(statistics_tokens) + " }";
}

std::string CommitError::debug_text() const {
  switch (kind) {
    case Kind::kWrongAuthority:
      return "WrongAuthority";
    case Kind::kWrongSequence:
      return "WrongSequence";
    case Kind::kStaleSequence:
      return "StaleSequence";
    case Kind::kFutureModel:
      return "FutureModel";
    case Kind::kRevisionOverflow:
      return "RevisionOverflow";
    case Kind::kInvalidDecay:
      return "InvalidDecay";
    case Kind::kInvalidEvidence:
      return "InvalidEvidence(" + json::dump_str(text) + ")";
    case Kind::kCorrection:
      // An error built by CommitError::of carries no payload, so this kind then prints as
      // "Correction()"; kStorage behaves alike.
      return "Correction(" + (correction ? correction->debug_text() : std::string()) + ")";
    case Kind::kStorage:
      return "Storage(" + (storage ? storage->debug_text() : std::string()) + ")";
  }
  return "WrongAuthority";
}

std::variant<CommittedAcceptedChoice, RejectedAcceptedChoice> PreparedAcceptedChoice::publish(
    engine::Engine& live) && {
  // Only publication_ is moved from; summary_ is a separate member and stays readable for the
  // copies below.
  auto published = std::move(publication_).publish(live);
  if (auto* committed = std::get_if<model_publication::CommittedEnginePublication>(&published))
    return CommittedAcceptedChoice(std::move(*committed), summary_);
  // With the committed case ruled out, std::get takes the rejection, which keeps the publication
  // so that the caller can still abort it.
  return RejectedAcceptedChoice(std::get<model_publication::RejectedEnginePublication>(std::move(published)),
                                summary_);
}

model_publication::AbortOutcome PreparedAcceptedChoice::abort() && { return std::move(publication_).abort(); }

std::string RejectedAcceptedChoice::debug_text() const {
  return "RejectedAcceptedChoice { publication: RejectedEnginePublication { error: " +
         publication_.error.debug_text() + " }, summary: " + summary_.debug_text() + " }";
}

}  // namespace ime::choice_commit
