// The commands that learn or change the user model, prepared on the model
// writer's candidate engine and staged through it.

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "owner/choice_commit/commit.h"
#include "owner/engine_owner/engine_owner.h"
#include "owner/engine_owner/work_outcome.h"
#include "text/white_space.h"

namespace ime::engine_owner {
namespace {

using Kind = OwnerError::Kind;
using model_publication::EngineModelWriter;
using model_publication::PreparedEnginePublication;
using writer_ownership::WriterPurpose;

// The commands below that raise a revision themselves compare it with this first, because an
// unsigned increment past it would wrap to zero and make the newest model look like the oldest.
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

// Both ends of the range pass, so 0 and 1 are usable decays, while 1.01, a negative value, NaN and
// the infinities are refused.
bool valid_decay(double decay) { return std::isfinite(decay) && decay >= 0 && decay <= 1; }

OwnerError invalid_decay() {
  return OwnerError::choice(choice_commit::CommitError::of(choice_commit::CommitError::Kind::kInvalidDecay));
}

OwnerError storage(const Error& error) {
  return OwnerError::storage(model_storage::other_error(error.message));
}

// A persistent writer's publication holds a staged owned model and a volatile one's an optional
// model, so the alternative in the variant tells which kind of writer prepared it.
bool owned(const PreparedEnginePublication& publication) {
  return std::holds_alternative<writer_ownership::PreparedOwnedUserModel>(publication.model);
}

// The authority once the publication is in: the writer a persistent
// publication announced (a reset, or an import that would fork this writer's
// history, starts a new one), else the one given.
std::string authority_after(const PreparedEnginePublication& publication, std::string authority) {
  if (const auto* staged = std::get_if<writer_ownership::PreparedOwnedUserModel>(&publication.model))
    return staged->after.writer;
  return authority;
}

WorkOutcome published(const DetachedOwnerWork& work, PreparedEnginePublication publication,
                      std::string authority) {
  // The writer has to be read before the return below moves the publication into the result.
  std::string next = authority_after(publication, std::move(authority));
  return {
      {Prepared::ModelPublication{std::move(publication)}}, std::move(next), work.incognito, std::nullopt};
}

// The spacing of adjacent binary64 values at a count.
double spacing(double count) {
  // The gap to the next larger double grows with the count: about 2.2e-16 at 1, exactly 1 at 2^52
  // and 2 at 2^53.
  return std::nextafter(count, std::numeric_limits<double>::infinity()) - count;
}

// How many words a word import learned, from the model's total count before
// and after; none when the counts cannot tell it exactly.
std::optional<std::uint64_t> imported_count(double before, double after, std::size_t words) {
  // From 2^52 on, the gap between neighbouring doubles is 1 or more, so a sum can no longer show
  // single words exactly; such totals are refused, as are negative, infinite and NaN ones.
  const auto usable = [](double count) { return std::isfinite(count) && count >= 0 && spacing(count) < 1; };
  if (!usable(before) || !usable(after)) return std::nullopt;
  const double difference = after - before;
  const double rounded = std::round(difference);
  // Fewer than `words` is allowed: five words that raise the total from 10 to 13 give 3. A total
  // that fell, or that rose by more than there were words, gives none.
  if (rounded < 0 || rounded > static_cast<double>(words)) return std::nullopt;
  // Allows for rounding in the two totals but never more than 1e-7. Near 1000 the gap is about
  // 1.1e-13, so the difference may miss a whole number by about 2.3e-13; a rise of 2.5 is refused
  // at any size.
  const double tolerance = std::min(1e-7, 2 * std::max(spacing(before), spacing(after)));
  if (std::abs(difference - rounded) > tolerance) return std::nullopt;
  return static_cast<std::uint64_t>(rounded);
}

// Leaves the checks and the learning to choice_commit::prepare and sorts its answer: an error, a
// choice committed before, one that is not learned, or a prepared choice. Only the last has
// something to publish.
WorkOutcome accept_choice(const DetachedOwnerWork& work, EngineModelWriter writer,
                          const Command::AcceptChoice& command, choice_projection::Budget& budget,
                          double decay, std::string authority) {
  const choice_commit::OwnerSide side{work.stamp, authority, work.ticket->sequence};
  auto prepared = choice_commit::prepare(std::move(writer), command.accepted, side, budget, decay);
  // Rejected and done results carry the work's own authority; the one passed in goes on only with
  // a prepared choice.
  if (!prepared) return WorkOutcome::rejected(work, OwnerError::choice(prepared.take_error()));
  if (auto* already = std::get_if<choice_commit::AlreadyCommitted>(&*prepared))
    return WorkOutcome::done(work, {OwnerEffect::AlreadyCommitted{already->revision}});
  // Keeps the work's disk stamp, unlike the already-committed answer above, which returns none.
  if (std::holds_alternative<choice_commit::NotLearned>(*prepared))
    return WorkOutcome::done(work, {OwnerEffect::NotLearned{}}, true);
  return {{Prepared::AcceptedChoice{std::get<choice_commit::PreparedAcceptedChoice>(std::move(*prepared))}},
          std::move(authority),
          work.incognito,
          std::nullopt};
}

// Learns the tokens straight on the candidate, then records the owner and ticket sequence in the
// choice model, so that a repeat of the same work is recognized instead of being learned twice.
WorkOutcome accept_tokens(const DetachedOwnerWork& work, EngineModelWriter writer,
                          const Command::AcceptTokens& command, double decay, std::string authority) {
  // This precedes the decay check, so an empty list ends as not learned even when the decay is
  // invalid.
  if (command.tokens.empty()) return WorkOutcome::done(work, {OwnerEffect::NotLearned{}}, true);
  if (!valid_decay(decay)) return WorkOutcome::rejected(work, invalid_decay());
  engine::Engine& candidate = writer.candidate();
  const std::uint64_t sequence = work.ticket->sequence;
  const choice_model::ChoiceModel& choice = candidate.zh_choice_model();
  // Sequences are comparable only under one identity. If this owner's last commit was 7, ticket 7
  // is reported as already committed, 6 is out of order and 8 goes on to be learned; a commit by
  // another owner puts no limit on the ticket.
  if (choice.last_commit && choice.last_commit->owner == work.stamp.identity) {
    if (choice.last_commit->sequence == sequence)
      return WorkOutcome::done(work, {OwnerEffect::AlreadyCommitted{choice.model_revision}});
    if (sequence < choice.last_commit->sequence)
      return WorkOutcome::rejected(work, OwnerError::of(Kind::kWrongOrder));
  }
  if (choice.model_revision == kLast) return WorkOutcome::rejected(work, OwnerError::of(Kind::kOverflow));
  candidate.learn_incremental(command.tokens, command.previous, decay);
  // The revision and the last commit are set before prepare(), which takes the candidate as it
  // then stands, so the learned tokens and their record are published together.
  choice_model::ChoiceModel& stamped = candidate.zh_choice_model_mut();
  ++stamped.model_revision;
  stamped.last_commit = choice_model::LastCommit{work.stamp.identity, sequence};
  // This consumes the writer, and `candidate`, `choice` and `stamped` refer into it, so they must
  // not be used from here on.
  auto prepared = std::move(writer).prepare(WriterPurpose::kAutomaticLearning);
  if (!prepared) return WorkOutcome::rejected(work, OwnerError::storage(prepared.take_error()));
  return published(work, std::move(prepared).value(), std::move(authority));
}

// Reset, import, rejection and unlearning: a whole new candidate model.
WorkOutcome change_model(const DetachedOwnerWork& work, EngineModelWriter writer, WriterPurpose purpose,
                         std::string authority) {
  const Command& command = *work.command;
  engine::Engine& candidate = writer.candidate();
  // Reset and import start the learned state over: both renew the candidate's runtime state and,
  // for a volatile model, the authority further down.
  const bool renews = command.is<Command::Reset>() || command.is<Command::Import>();
  if (const user_model::UserModel* model = candidate.user()) {
    if (command.is<Command::Unlearn>() && model->model().choice.model_revision == kLast)
      return WorkOutcome::rejected(work, OwnerError::of(Kind::kOverflow));
    // Whichever command it is, the lambda yields one new model or an error, leaving the
    // candidate's model untouched until set_user. Its last branch assumes Unlearn: std::get would
    // throw for a command that is none of the four handled here.
    Result<user_model::UserModel> made = [&]() -> Result<user_model::UserModel> {
      if (command.is<Command::Reset>()) return model->reset_candidate();
      if (const auto* import = std::get_if<Command::Import>(&command.value))
        return model->import_candidate(import->snapshot, import->merge);
      if (const auto* rejected = std::get_if<Command::Reject>(&command.value))
        return model->rejection_candidate(rejected->word);
      // Works on a copy, raising its revision by one before the words are removed; the check above
      // has made sure that the revision can still grow.
      user_model::UserModel unlearned = *model;
      ++unlearned.choice_mut().model_revision;
      unlearned.unlearn(std::get<Command::Unlearn>(command.value).words);
      return unlearned;
    }();
    if (!made) return WorkOutcome::rejected(work, storage(made.error()));
    // Replaces the model that `model` points to, so the pointer must not be used after this.
    candidate.set_user(std::move(made).value());
    if (renews) renew_runtime(candidate);
  } else {
    if (!command.is<Command::Reset>())
      return WorkOutcome::rejected(work, OwnerError::storage(model_storage::invalid_input(
                                             "model mutation requires an attached user model")));
    // The revision is read before the runtime is renewed and written back one higher afterwards,
    // so it keeps rising across a reset: 4 becomes 5 whatever the renewal leaves in the choice
    // model.
    const std::uint64_t revision = candidate.zh_choice_model().model_revision;
    if (revision == kLast) return WorkOutcome::rejected(work, OwnerError::of(Kind::kOverflow));
    renew_runtime(candidate);
    candidate.zh_choice_model_mut().model_revision = revision + 1;
  }
  auto prepared = std::move(writer).prepare(purpose);
  if (!prepared) return WorkOutcome::rejected(work, OwnerError::storage(prepared.take_error()));
  if (!owned(*prepared) && renews) {
    // A volatile model starts over under a new authority: every trace and
    // token choice made under the old one is refused from now on.
    auto fresh = volatile_authority();
    if (!fresh) return WorkOutcome::rejected(work, fresh.take_error());
    authority = std::move(fresh).value();
  }
  // For a persistent model this takes the writer from the staged record; for a volatile one the
  // authority passes through, fresh if it was renewed above.
  return published(work, std::move(prepared).value(), std::move(authority));
}

// Learns the words one by one on the candidate, works out from the model's total how many counted,
// then registers readings for them. A failure at any step returns without publishing, so the words
// learned up to then go no further than the candidate.
WorkOutcome import_single_words(const DetachedOwnerWork& work, EngineModelWriter writer,
                                const Command::ImportSingleWords& command, choice_projection::Budget& budget,
                                double decay, std::string authority) {
  engine::Engine& candidate = writer.candidate();
  const user_model::UserModel* model = candidate.user();
  // Privacy is tested first, so incognito work is told that permission is denied even when the
  // decay is invalid or no model is attached.
  if ((model != nullptr && model->model().incognito) || work.incognito)
    return WorkOutcome::rejected(
        work,
        OwnerError::storage(model_storage::permission_denied("word import is disabled in privacy mode")));
  if (!valid_decay(decay)) return WorkOutcome::rejected(work, invalid_decay());
  if (model == nullptr)
    return WorkOutcome::rejected(
        work,
        OwnerError::storage(model_storage::invalid_input("word import requires an attached user model")));

  const double before = model->model().n;
  for (const std::string& word : command.words) {
    // Checked before each word, so that a long list can stop midway when the budget refuses.
    if (auto checked = budget.check(); !checked)
      return WorkOutcome::rejected(work, OwnerError::query(checked.error().message));
    // Each word is its own one-token sequence with no preceding tokens, learned at the fixed decay
    // 1.0 rather than the one passed in.
    candidate.learn_incremental({word}, {}, 1.0);
  }
  const double after = candidate.user()->model().n;
  const std::optional<std::uint64_t> count = imported_count(before, after, command.words.size());
  if (!count)
    return WorkOutcome::rejected(
        work, OwnerError::storage(model_storage::invalid_data("invalid imported word count")));

  // Without reading data this step is skipped and the words are still imported. Otherwise one
  // batch call infers the readings of all trimmed words, and a word it returns no reading for is
  // passed over.
  if (candidate.assets().zh && !candidate.assets().zh->readings.empty()) {
    std::vector<std::string> trimmed;
    for (const std::string& word : command.words) trimmed.emplace_back(trim_white_space(word));
    const std::unordered_map<std::string, std::string> readings = candidate.zh_infer_readings_batch(trimmed);
    for (const std::string& word : trimmed) {
      if (auto checked = budget.check(); !checked)
        return WorkOutcome::rejected(work, OwnerError::query(checked.error().message));
      const auto reading = readings.find(word);
      // A word the registration refuses is still imported.
      if (reading != readings.end() && candidate.zh_choice_learning_allowed(word))
        (void)candidate.zh_choice_register_reading(word, reading->second);
    }
  }
  choice_model::ChoiceModel& choice = candidate.zh_choice_model_mut();
  if (choice.model_revision == kLast) return WorkOutcome::rejected(work, OwnerError::of(Kind::kOverflow));
  // This raises the revision by one for the whole import, not once per word.
  ++choice.model_revision;
  auto prepared = std::move(writer).prepare(WriterPurpose::kAutomaticLearning);
  if (!prepared) return WorkOutcome::rejected(work, OwnerError::storage(prepared.take_error()));
  // Taken before the publication is moved into the result, as in published().
  std::string next = authority_after(*prepared, std::move(authority));
  return {{Prepared::WordImport{std::move(prepared).value(), *count}},
          std::move(next),
          work.incognito,
          std::nullopt};
}

}  // namespace

// Sends the three commands that add learning to their own functions and everything else to
// change_model, which handles only Reset, Import, Reject and Unlearn. The writer is moved along
// the chosen path and cannot be reused.
WorkOutcome prepare_learning(const DetachedOwnerWork& work, EngineModelWriter writer,
                             choice_projection::Budget& budget, double decay, std::string authority) {
  const Command& command = *work.command;
  if (const auto* choice = std::get_if<Command::AcceptChoice>(&command.value))
    return accept_choice(work, std::move(writer), *choice, budget, decay, std::move(authority));
  if (const auto* tokens = std::get_if<Command::AcceptTokens>(&command.value))
    return accept_tokens(work, std::move(writer), *tokens, decay, std::move(authority));
  if (const auto* words = std::get_if<Command::ImportSingleWords>(&command.value))
    return import_single_words(work, std::move(writer), *words, budget, decay, std::move(authority));
  // Reject and Unlearn keep this purpose; the next two lines override it for Reset and Import.
  WriterPurpose purpose = WriterPurpose::kExplicitFeedback;
  if (command.is<Command::Reset>()) purpose = WriterPurpose::kReset;
  if (command.is<Command::Import>()) purpose = WriterPurpose::kImport;
  return change_model(work, std::move(writer), purpose, std::move(authority));
}

}  // namespace ime::engine_owner
