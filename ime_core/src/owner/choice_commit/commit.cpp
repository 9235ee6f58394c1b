#include "owner/choice_commit/commit.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "engine/choice_joined/edited_input.h"
#include "learning/choice_observation/observed_choice.h"
#include "text/utf8.h"

namespace ime::choice_commit {
namespace {

using Kind = CommitError::Kind;
using choice_event::ChoiceEvidence;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;

// Surfaces longer than this are learned and corrected, never registered.
constexpr std::size_t kMaxRegisteredCharacters = 8;

// A query as a trace's learning asks it: no syllable row, one row, no mode.
ChoiceQuery learning_query(std::string keys, std::vector<std::string> context, std::uint32_t layout,
                           std::uint32_t fuzzy_mask, bool traditional) {
  ChoiceQuery query;
  query.keys = std::move(keys);
  query.context = std::move(context);
  query.syllable_top_k = 0;
  query.desired_count = 1;
  query.layout = layout;
  query.fuzzy_mask = fuzzy_mask;
  query.traditional = traditional;
  return query;
}

// The receipt of the accepted target under the typed query: the frozen
// receipt of a single whole-input selection, else the registered whole word,
// else the selections joined over the final keys.
Result<NativeChoicePath> rebuild_target(const engine::Engine& candidate, const ChoiceEvidence& evidence,
                                        const ChoiceQuery& typed, bool registered) {
  const choice_event::NativeTarget& native = *evidence.native;
  if (evidence.selections.size() == 1) {
    const auto action = evidence.selections.front().native_action();
    const NativeChoicePath* frozen = action ? action->path() : nullptr;
    if (frozen != nullptr && frozen->query_matches(typed) && frozen->action.n == typed.keys.size())
      return candidate.zh_choice_replay_path(typed, *frozen, nullptr);
  }
  if (registered)
    return candidate.zh_choice_registered_whole(typed, native.arc_text, native.reading, nullptr);

  std::vector<choice_joined::Selection> selections;
  choice_joined::EditedInput input;
  input.final_keys = evidence.input.keys;
  for (const choice_event::SelectedSegment& segment : evidence.selections) {
    const auto action = segment.native_action();
    if (!action || action->path() == nullptr) return fail("selected path has no owned query");
    selections.push_back({*action->path(), segment.consumed});
    input.source_text += segment.consumed;
  }
  return candidate.zh_choice_joined_path(typed, selections, input, nullptr);
}

// Maps a successful correction to its effect.
ChoiceEffect effect_of(const choice_learning::CorrectionOutcome& outcome) {
  return outcome.corrected ? ChoiceEffect::kCorrected : ChoiceEffect::kAlreadyPreferred;
}

CommitError correction_failed(choice_learning::CorrectionError error) {
  CommitError made = CommitError::of(Kind::kCorrection);
  made.correction = std::move(error);
  return made;
}

}  // namespace

Result<ChoiceEffect, CommitError> correct_event(engine::Engine& candidate, const ChoiceEvidence& evidence,
                                                const std::string& writer, bool registered,
                                                choice_projection::Budget& budget) {
  if (!evidence.native) fatal("choice correction needs a native target");
  const choice_event::NativeTarget& native = *evidence.native;
  const choice_receipt::OwnedChoiceQuery& asked = evidence.query;
  const ChoiceQuery typed =
      learning_query(asked.keys, asked.context, asked.layout, asked.fuzzy_mask, asked.traditional);
  auto rebuilt = rebuild_target(candidate, evidence, typed, registered);
  if (!rebuilt) return CommitError::invalid_evidence(rebuilt.error().message);
  std::string words;
  for (const proof_search::Arc& arc : rebuilt->arcs) words += arc.text;
  if (words != native.arc_text)
    return CommitError::invalid_evidence("accepted canonical words differ from native target");

  std::vector<choice_learning::Observation> observations{{typed, std::move(rebuilt).value()}};
  // The same keys with nothing before them, when the word can be rebuilt
  // there as a whole: a word chosen after a context word is to come first
  // in a field of its own too, not only after that word.
  if (!asked.context.empty()) {
    ChoiceQuery alone = learning_query(asked.keys, {}, asked.layout, asked.fuzzy_mask, asked.traditional);
    if (auto path = candidate.zh_choice_registered_whole(alone, native.arc_text, native.reading, nullptr))
      observations.push_back({std::move(alone), std::move(path).value()});
  }
  // The same keys typed again right after the pick, as the field then reads:
  // the next time is often in the same field, after the word itself.
  {
    std::vector<std::string> after = asked.context;
    after.push_back(native.arc_text);
    ChoiceQuery again =
        learning_query(asked.keys, std::move(after), asked.layout, asked.fuzzy_mask, asked.traditional);
    if (auto path = candidate.zh_choice_registered_whole(again, native.arc_text, native.reading, nullptr))
      observations.push_back({std::move(again), std::move(path).value()});
  }
  // The same word typed as its plain reading, when that reading is the one
  // registered for it and the user did not type exactly that already.
  std::string plain = native.reading;
  std::erase(plain, '\'');
  const auto& registered_readings = candidate.zh_choice_model().registered_readings;
  const auto readings = registered_readings.find(native.arc_text);
  if (readings != registered_readings.end() && readings->second.contains(native.reading) &&
      plain.size() >= 2 && !(asked.layout == 0 && asked.keys == plain)) {
    ChoiceQuery second = learning_query(plain, asked.context, 0, 0, asked.traditional);
    auto path = candidate.zh_choice_registered_whole(second, native.arc_text, native.reading, nullptr);
    if (!path) return CommitError::invalid_evidence(path.error().message);
    observations.push_back({std::move(second), std::move(path).value()});
  }

  auto corrected = choice_learning::correct_equivalent(candidate, observations, writer, budget);
  if (corrected) return effect_of(*corrected);
  if (corrected.error().failed()) return correction_failed(corrected.take_error());
  if (observations.size() == 1) return ChoiceEffect::kStatisticsOnly;
  // The queries contradict each other: the typed one alone decides.
  observations.resize(1);
  auto alone = choice_learning::correct_equivalent(candidate, observations, writer, budget);
  if (alone) return effect_of(*alone);
  if (alone.error().failed()) return correction_failed(alone.take_error());
  return ChoiceEffect::kStatisticsOnly;
}

Result<PrepareOutcome, CommitError> prepare(model_publication::EngineModelWriter writer,
                                            const choice_event::AcceptedChoice& accepted,
                                            const OwnerSide& owner, choice_projection::Budget& budget,
                                            double decay) {
  const ChoiceEvidence& evidence = *accepted.evidence;
  const choice_event::EngineStamp& stamp = owner.stamp;
  const engine::Engine& query = writer.query();
  if (stamp.identity.empty() || writer.writer_identity() != owner.writer ||
      !evidence.config.authority.same_authority(stamp) || query.recall_flags() != stamp.recall_flags)
    return CommitError::of(Kind::kWrongAuthority);
  if (accepted.command_sequence != owner.ticket_sequence) return CommitError::of(Kind::kWrongSequence);

  const std::uint64_t revision = stamp.choice_revision;
  const std::uint64_t queried = query.zh_choice_model().model_revision;
  const std::uint64_t current = writer.candidate().zh_choice_model().model_revision;
  if (revision != queried || current < revision ||
      accepted.choice_revision < evidence.config.authority.choice_revision ||
      accepted.choice_revision > current)
    return CommitError::of(Kind::kFutureModel);
  if (const auto& last = writer.candidate().zh_choice_model().last_commit;
      last && last->owner == stamp.identity) {
    if (accepted.command_sequence == last->sequence) return PrepareOutcome{AlreadyCommitted{current}};
    if (accepted.command_sequence < last->sequence) return CommitError::of(Kind::kStaleSequence);
  }
  if (!std::isfinite(decay) || decay < 0 || decay > 1) return CommitError::of(Kind::kInvalidDecay);
  if (query.user() != nullptr && query.user()->model().incognito) return PrepareOutcome{NotLearned{}};
  if (!evidence.native && evidence.tokens.empty()) return PrepareOutcome{NotLearned{}};
  if (current == std::numeric_limits<std::uint64_t>::max()) return CommitError::of(Kind::kRevisionOverflow);
  const std::string writer_identity = writer.writer_identity();

  engine::Engine& candidate = writer.candidate();
  if (evidence.native && !candidate.zh_choice_learning_allowed(evidence.native->arc_text))
    return PrepareOutcome{NotLearned{}};
  CommitSummary summary;
  if (evidence.native) {
    const std::string& surface = evidence.native->arc_text;
    // A default commit of several committed words over one selection learns
    // them as words; registering their sum as a new word would invent one.
    const bool skip = evidence.is_default && evidence.selections.size() == 1 && evidence.tokens.size() > 1 &&
                      !candidate.assets().lexicon.word_id(surface);
    if (!skip && utf8::count(surface) <= kMaxRegisteredCharacters) {
      auto registered = candidate.zh_choice_register_reading(surface, evidence.native->reading);
      if (!registered) return CommitError::invalid_evidence(registered.error().message);
      summary.reading = *registered;
    }
  }
  candidate.learn_incremental(evidence.tokens, evidence.config.tokens, decay);
  summary.effect = ChoiceEffect::kStatisticsOnly;
  if (evidence.native) {
    if (evidence.is_default) {
      summary.effect = ChoiceEffect::kPublishedDefault;
    } else {
      IME_TRY_ASSIGN(
          effect, correct_event(candidate, evidence, writer_identity, summary.reading.has_value(), budget));
      summary.effect = effect;
    }
  }

  choice_model::ChoiceModel& choice = candidate.zh_choice_model_mut();
  choice.model_revision = current + 1;
  choice.last_commit = choice_model::LastCommit{stamp.identity, accepted.command_sequence};
  auto prepared = std::move(writer).prepare(model_publication::WriterPurpose::kAutomaticLearning);
  if (!prepared) {
    CommitError error = CommitError::of(Kind::kStorage);
    error.storage = prepared.take_error();
    return error;
  }
  summary.sequence = accepted.command_sequence;
  summary.model_revision = current + 1;
  summary.statistics_tokens = evidence.tokens.size();
  return PrepareOutcome{PreparedAcceptedChoice(std::move(prepared).value(), summary)};
}

}  // namespace ime::choice_commit
